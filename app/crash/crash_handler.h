#pragma once
// The crash report: handlers for the fault signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) on an alternate stack and a terminate handler for C++
// exceptions nothing caught. A failure appends a report to Halvo.RPT in the
// data folder (mode 0600), tells the user where it is (a message box shown by
// a separate process when a display is there and a notice program is given,
// a line on stderr otherwise) and ends the process with the original signal.
//
// In sanitizer builds the handlers are left out: the sanitizers own those
// signals and report better there.

#include <string>

namespace crash {

struct CrashHandlerOptions {
    // Empty: Halvo.RPT in the data folder.
    std::string reportPath;
    // A program run as "PROGRAM --crash-notice=REPORT" to show the message
    // box; empty: the notice goes to stderr.
    std::string noticeProgram;
};

// True when this build installs the handlers (no sanitizer owns the signals).
bool CrashHandlerAvailable();

// Installs the handlers and makes every text the report needs beforehand.
// Call early, before other threads start; again to change the options.
void InstallCrashHandler(const CrashHandlerOptions& options = {});
// Puts back what was installed before.
void UninstallCrashHandler();
// The report file of the installed handler.
std::string CrashReportPath();

// A library version line of the report ("wxWidgets", "3.2.2"), for libraries
// only the caller knows. Replaces an earlier line of the same name.
void SetLibraryVersion(const std::string& name, const std::string& version);

// The text that tells the user where the report is.
std::string CrashNoticeText(const std::string& reportPath);

// Passwords of URLs in text ("ftp://user:secret@host/") replaced by stars.
std::string MaskUrlPasswords(std::string text);

}  // namespace crash
