#include "platform/signal_stack.h"

#include <signal.h>

#include <cstddef>

namespace platform {
namespace {

// Room for the crash report's symbol lookups and the stack walk.
constexpr std::size_t kStackSize = 128 * 1024;

}  // namespace

SignalStackScope::SignalStackScope() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    auto memory = std::make_unique<char[]>(kStackSize);
    stack_t next{};
    next.ss_sp = memory.get();
    next.ss_size = kStackSize;
    if (::sigaltstack(&next, nullptr) == 0) stack_ = std::move(memory);
}

SignalStackScope::~SignalStackScope() {
    if (!stack_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
}

}  // namespace platform
