#include "app/crash/crash_test.h"

#include <cstdlib>
#include <stdexcept>

// Named outside any namespace so that a report's call stack shows them plainly.
extern "C" {

__attribute__((noinline)) void HalvoCrashTestSegv() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

__attribute__((noinline)) void HalvoCrashTestAbort() { std::abort(); }

__attribute__((noinline)) int HalvoCrashTestFpe() {
    volatile int zero = 0;
    volatile int one = 1;
    return one / zero;
}

__attribute__((noinline)) void HalvoCrashTestIll() { __builtin_trap(); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
// Each frame keeps a buffer alive across the call, so the recursion is neither
// a loop nor a tail call.
__attribute__((noinline)) int HalvoCrashTestStack(int depth) {
    volatile char buffer[512];
    buffer[0] = static_cast<char>(depth);
    return HalvoCrashTestStack(depth + 1) + buffer[0];
}
#pragma GCC diagnostic pop

__attribute__((noinline)) void HalvoCrashTestThrow() {
    throw std::runtime_error("crash test for ftp://user:secret@example.invalid/file");
}

}  // extern "C"

namespace crash {

std::string TakeCrashTestSwitch(std::vector<std::string>& args) {
    static const std::string kPrefix = "--crash-test=";
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (it->compare(0, kPrefix.size(), kPrefix) == 0) {
            std::string kind = it->substr(kPrefix.size());
            args.erase(it);
            return kind;
        }
    }
    const char* env = std::getenv("HALVO_CRASH_TEST");
    return env ? env : "";
}

bool RunCrashTest(const std::string& kind) {
    if (kind == "segv") HalvoCrashTestSegv();
    else if (kind == "abort") HalvoCrashTestAbort();
    else if (kind == "fpe") HalvoCrashTestFpe();
    else if (kind == "ill") HalvoCrashTestIll();
    else if (kind == "stack") HalvoCrashTestStack(0);
    else if (kind == "throw") HalvoCrashTestThrow();
    return false;
}

}  // namespace crash
