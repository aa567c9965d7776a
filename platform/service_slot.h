#pragma once
// A process-wide service (the queue document, the user interface, the sound
// player) that threads reach through held references. Set puts the new one in
// at once and then waits until no reference to the one it replaced is held,
// so no thread, not even a worker cut loose by a kill, calls into a service
// that its owner has destroyed. References nest freely: they are counted, not
// a reader lock, and taking one takes no mutex (a worker takes one per block
// it reports): it counts itself in the current epoch, which each Set ends.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform {

template <class T>
class ServiceSlot {
public:
    class Ref {
    public:
        explicit Ref(ServiceSlot& slot) : slot_(slot) {
            // Counted in the epoch it read, and only if that is still the
            // current one: a Set then waits for it, whichever service it reads.
            for (;;) {
                epoch_ = slot_.epoch_.load();
                slot_.held_[epoch_ & 1].fetch_add(1);
                if (slot_.epoch_.load() == epoch_) break;
                slot_.Release(epoch_);
            }
            service_ = slot_.service_.load();
        }
        ~Ref() { slot_.Release(epoch_); }
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;

        T* Get() const { return service_; }

    private:
        ServiceSlot& slot_;
        T* service_;
        std::uint64_t epoch_;
    };

    // The holder of the old service must not hold a lock that a holder of a
    // reference may wait for.
    void Set(T* service) {
        std::lock_guard<std::mutex> setting(setting_);  // one Set at a time
        service_.store(service);
        const std::uint64_t ended = epoch_.fetch_add(1);
        // References taken from now on count in the new epoch.
        std::atomic<int>& held = held_[ended & 1];
        for (int n = held.load(); n != 0; n = held.load()) held.wait(n);
    }

private:
    void Release(std::uint64_t epoch) {
        std::atomic<int>& held = held_[epoch & 1];
        if (held.fetch_sub(1) == 1) held.notify_all();
    }

    std::mutex setting_;
    std::atomic<T*> service_{nullptr};
    std::atomic<std::uint64_t> epoch_{0};
    // References held, by the parity of their epoch: the current one's and,
    // while a Set waits, the ended one's.
    std::atomic<int> held_[2] = {0, 0};
};

}  // namespace platform
