#pragma once
// A member that most owners never need, made on first use and kept until its
// owner goes: a long queue pays one pointer for it per entry. Get is a lock-free
// look that finds nothing until it is made. Make runs under a lock of the
// owner's, so two first uses make one; the release store hands the finished
// object to a Get on any other thread.

#include <atomic>
#include <mutex>

namespace platform {

template <class T>
class MadeOnFirstUse {
public:
    MadeOnFirstUse() = default;
    ~MadeOnFirstUse() { delete made_.load(std::memory_order_acquire); }
    MadeOnFirstUse(const MadeOnFirstUse&) = delete;
    MadeOnFirstUse& operator=(const MadeOnFirstUse&) = delete;

    // The object, or null while none was made.
    T* Get() const { return made_.load(std::memory_order_acquire); }

    // The object, made by make() (a T*) under lock when there is none yet.
    template <class Lockable, class Factory>
    T& Make(Lockable& lock, Factory make) {
        if (T* made = Get()) return *made;
        std::lock_guard<Lockable> hold(lock);
        T* made = made_.load(std::memory_order_relaxed);
        if (!made) {
            made = make();
            made_.store(made, std::memory_order_release);
        }
        return *made;
    }

private:
    std::atomic<T*> made_{nullptr};
};

}  // namespace platform
