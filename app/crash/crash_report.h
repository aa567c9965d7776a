#pragma once
// The text of one crash report, written section by section to an open file.
// Everything here is safe inside a signal handler.

#include <ucontext.h>

#include <cstdint>

namespace crash {

// What the handler knows about one failure.
struct CrashFacts {
    int signal = 0;
    int siCode = 0;
    std::uintptr_t accessAddress = 0;       // si_addr of SIGSEGV and SIGBUS
    const ucontext_t* context = nullptr;    // the failing thread's registers
    void* const* frames = nullptr;          // return addresses, innermost first
    int frameCount = 0;
    const char* exceptionText = nullptr;    // an unhandled C++ exception's text, or null
};

// Texts made before any failure (they need the allocator and the locale).
struct ReportTexts {
    const char* banner = "";    // the program's version text
    const char* versions = "";  // the lines of the file-version section
};

// Appends one report to fd: the request line, the banner, the system, the
// file versions, the signal, the fault address, the registers and the stack.
void WriteReport(int fd, const ReportTexts& texts, const CrashFacts& facts);

// The line that tells where the report is (also the message box's text).
// Writes into out (size bytes, NUL-terminated).
void FormatNotice(char* out, unsigned size, const char* reportPath);

}  // namespace crash
