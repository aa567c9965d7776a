/*
 * Maps a signal and its code to the name shown in a report. NameFault tests for a stack overflow
 * first, then searches a constant table, and finally falls back to the system's description with
 * the signal number as code. The names are pointers to constant text, so the caller has nothing to
 * free.
 */
#include "app/crash/signal_names.h"

#include <signal.h>
#include <string.h>

namespace crash {
namespace {

// How far from the stack pointer a fault still counts as running off the stack.
constexpr std::uintptr_t kStackGuardReach = 64 * 1024;

struct CodeName {
    int signal;
    int siCode;  // 0: any code of that signal
    FaultName name;
};

// The first match wins, so rows for a specific code must stand before the row with code 0 of the
// same signal; placed after it they would never be reached. SIGFPE and SIGTRAP have no such row,
// so their other codes get the system's text.
constexpr CodeName kNames[] = {
    {SIGFPE, FPE_INTDIV, {0xC0000094, "INT_DIVIDE_BY_ZERO"}},
    {SIGFPE, FPE_INTOVF, {0xC0000095, "INT_OVERFLOW"}},
    {SIGFPE, FPE_FLTDIV, {0xC000008E, "FLT_DIVIDE_BY_ZERO"}},
    {SIGFPE, FPE_FLTOVF, {0xC0000091, "FLT_OVERFLOW"}},
    {SIGFPE, FPE_FLTUND, {0xC0000093, "FLT_UNDERFLOW"}},
    {SIGFPE, FPE_FLTRES, {0xC000008F, "FLT_INEXACT_RESULT"}},
    {SIGFPE, FPE_FLTINV, {0xC0000090, "FLT_INVALID_OPERATION"}},
    {SIGFPE, FPE_FLTSUB, {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"}},
    {SIGILL, ILL_PRVOPC, {0xC0000096, "PRIV_INSTRUCTION"}},
    {SIGILL, ILL_PRVREG, {0xC0000096, "PRIV_INSTRUCTION"}},
    {SIGILL, 0, {0xC000001D, "ILLEGAL_INSTRUCTION"}},
    {SIGBUS, BUS_ADRALN, {0x80000002, "DATATYPE_MISALIGNMENT"}},
    {SIGBUS, 0, {0xC0000006, "IN_PAGE_ERROR"}},
    {SIGSEGV, 0, {0xC0000005, "ACCESS_VIOLATION"}},
    {SIGTRAP, TRAP_BRKPT, {0x80000003, "BREAKPOINT"}},
    {SIGTRAP, TRAP_TRACE, {0x80000004, "SINGLE_STEP"}},
};

}  // namespace

const char* SignalAbbreviation(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: break;
    }
    // Returns null for a number it does not know.
    const char* abbrev = sigabbrev_np(signal);
    return abbrev ? abbrev : "SIG?";
}

FaultName NameFault(int signal, int siCode, std::uintptr_t faultAddress, std::uintptr_t stackPointer) {
    // Must come before the table, whose SIGSEGV row accepts any code. The distance is tested on
    // both sides of the stack pointer: at 0x7FFE0000 addresses from 0x7FFD0001 to 0x7FFEFFFF
    // count. Address 0 is excluded, so a null access stays an ACCESS_VIOLATION.
    if (signal == SIGSEGV && faultAddress != 0 && faultAddress < stackPointer + kStackGuardReach &&
        faultAddress + kStackGuardReach > stackPointer)
        return {0xC00000FD, "STACK_OVERFLOW"};
    for (const CodeName& entry : kNames)
        if (entry.signal == signal && (entry.siCode == 0 || entry.siCode == siCode)) return entry.name;
    // sigdescr_np answers from a constant table (strsignal may format into
    // a buffer of its own and look at the locale).
    const char* text = sigdescr_np(signal);
    // SIGABRT, for example, has no row and gets code 6 with the text "Aborted".
    return {static_cast<std::uint32_t>(signal), text ? text : "Unknown signal"};
}

}  // namespace crash
