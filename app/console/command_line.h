#pragma once
// The command line of halvo-get.

#include <string>
#include <utility>
#include <vector>

struct ConsoleInput {
    enum Kind { kUrl, kList, kQueue };
    Kind kind = kUrl;
    std::string text;  // the address or the file path
};

struct ConsoleOptions {
    std::vector<ConsoleInput> inputs;  // in command-line order
    std::string storeIn;               // -d; empty: the current folder
    std::string saveAs;                // -o
    std::string checksum;              // --checksum, as the engine reads it
    std::vector<std::string> checksumFiles;  // --checksum-file: paths or URLs, in order
    std::string queueFile;             // -q
    std::vector<std::pair<std::string, std::string>> settings;  // --set, in order
    int trafficMode = 2;               // --mode: 0 suspended, 1 cooperative, 2 high
    bool quiet = false;
    bool verbose = false;              // --verbose: every download's log lines
    bool help = false;
    bool version = false;
};

// Fills options from argv[1..]; false with a message for bad usage.
bool ParseCommandLine(const std::vector<std::string>& args, ConsoleOptions& options,
                      std::string& error);

// The --help text.
std::string ConsoleUsage();
