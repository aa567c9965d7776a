#pragma once
// The name a fault gets in the report: the exception name of the report's
// table where the signal corresponds to one, else the system's text for the
// signal. Safe inside a signal handler.

#include <cstdint>

namespace crash {

struct FaultName {
    std::uint32_t code;  // the table's exception code, or the signal number
    const char* name;
};

// signal and siCode as the handler got them; faultAddress the address the
// fault touched, stackPointer the thread's stack pointer at the fault. A
// SIGSEGV that touched memory close below the stack is a stack overflow.
FaultName NameFault(int signal, int siCode, std::uintptr_t faultAddress, std::uintptr_t stackPointer);

// "SIGSEGV" and so on; "SIG?" for a number without a name.
const char* SignalAbbreviation(int signal);

}  // namespace crash
