#pragma once
// An alternate signal stack for the calling thread, so that a fault handler
// still runs when the thread has used up its own stack. Each thread needs its
// own; one that has none runs handlers on its normal stack.

#include <memory>

namespace platform {

class SignalStackScope {
public:
    // Gives the thread a stack of its own for signal handlers unless it has one.
    SignalStackScope();
    // Takes it away again (only when this scope set it).
    ~SignalStackScope();
    SignalStackScope(const SignalStackScope&) = delete;
    SignalStackScope& operator=(const SignalStackScope&) = delete;

private:
    std::unique_ptr<char[]> stack_;
};

}  // namespace platform
