#pragma once
// What the desktop program does with its command line, decided without a
// window so that every kind of command line is tested headless.

#include <string>
#include <vector>

// The whole text after the program name, as one argument (the words joined
// by one blank, as a shell gave them).
std::string CommandLineText(const std::vector<std::string>& args);

// A desktop launcher's "file://" URI made the local path it names (its
// "%XX" escapes decoded); any other argument as it is.
std::string ArgumentPath(const std::string& argument);

enum class SetupSwitch { None, Setup, UnSetup };
// "-UnSetup"/"/UnSetup" anywhere wins over "-Setup"/"/Setup" anywhere
// (case-sensitive substrings).
SetupSwitch FindSetupSwitch(const std::string& commandLine);

// The extension (from the last dot after the last separator), upper-cased;
// empty when there is none.
std::string UpperExtension(const std::string& path);
// A file that Import list reads: a URL list (.lst) or a Metalink (.meta4).
bool IsListFileName(const std::string& path);

// What OpenCommandArgument does with a text.
struct OpenPlan {
    enum Kind { AddUrl, ImportList, OpenQueue, Invalid } kind = Invalid;
    std::string path;          // the list or queue file (".DLQ" appended when it had no extension)
    bool createEmpty = false;  // the default queue: create it empty when missing
};
// dataFolder: the folder of Default.dlq, with its trailing "/".
OpenPlan PlanOpenArgument(const std::string& text, const std::string& dataFolder);

// The hand-off a second copy tries before it starts: the text to hand over,
// or empty when nothing is handed (a list file name made a full path).
std::string HandoffText(const std::string& argument);
