#pragma once
// A process-wide service (the queue document, the user interface, the sound
// player) that threads reach through held references. Set puts the new one in
// at once and then waits until no reference to the one it replaced is held,
// so no thread, not even a worker cut loose by a kill, calls into a service
// that its owner has destroyed. References nest freely: they are counted, not
// a reader lock.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

template <class T>
class ServiceSlot {
public:
    class Ref {
    public:
        explicit Ref(ServiceSlot& slot) : slot_(slot) {
            std::lock_guard<std::mutex> lock(slot_.mutex_);
            service_ = slot_.service_;
            generation_ = slot_.generation_;
            ++slot_.heldNow_;
        }
        ~Ref() {
            std::lock_guard<std::mutex> lock(slot_.mutex_);
            if (generation_ == slot_.generation_) {
                --slot_.heldNow_;
            } else if (--slot_.heldBefore_ == 0) {
                slot_.released_.notify_all();
            }
        }
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
        T* Get() const { return service_; }

    private:
        ServiceSlot& slot_;
        T* service_;
        std::uint64_t generation_;
    };

    // The holder of the old service must not hold a lock that a holder of a
    // reference may wait for.
    void Set(T* service) {
        std::unique_lock<std::mutex> lock(mutex_);
        service_ = service;
        ++generation_;
        heldBefore_ += heldNow_;
        heldNow_ = 0;
        released_.wait(lock, [this] { return heldBefore_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    T* service_ = nullptr;
    std::uint64_t generation_ = 0;
    long heldNow_ = 0;     // references to the service in force
    long heldBefore_ = 0;  // references to services replaced
};

}  // namespace platform
