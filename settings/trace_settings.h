#pragma once
// The trace switches that the Log page offers, in the store's "Debug"
// section. The trace reads them once at start-up, so a change takes effect at
// the next start. Levels not listed here are left as they are in the store.

#include <string>

struct TraceSettings {
    static constexpr const char* kSection = "Debug";

    int Level1 = 0;  // notable events of the program
    int Level2 = 0;  // every line of every download log
    int Level8 = 0;  // entry and exit of the document's and the window's operations
    int Level9 = 0;  // the one-second tick
    std::string LogFileName;  // empty: Halvo.log in the data folder
    int MarkInterval = 600;   // seconds between time marks, 0 none

    void Load();
    bool Save() const;

    bool operator==(const TraceSettings&) const = default;
};
