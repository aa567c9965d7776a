#pragma once
// The message box that tells the user where the crash report is. It runs in
// a process of its own ("halvo --crash-notice=REPORT"), started by the crash
// handler, which must not call into the toolkit itself.

#include <string>

// The report path of a "--crash-notice=REPORT" argument, or empty.
std::string CrashNoticeArgument(int argc, char** argv);
// Shows the message box and answers the exit status.
int RunCrashNotice(int argc, char** argv, const std::string& reportPath);
