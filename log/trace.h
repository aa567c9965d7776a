#pragma once
// The program's trace file: lines switched on per level in the store's "Debug"
// section, plus time marks from a background thread.

#include <string>

enum LineKind {
    kindError = 0,
    kindInfo = 1,
    kindStatus = 2,
    kindOut = 3,
    kindIn = 4,
    kindEnter = 5,
    kindLeave = 6,
};

// Reads the switches, the file name and the mark interval, starts the mark thread.
void TraceInit();
// Writes what is queued, stops the mark and writer threads and forgets the file.
void TraceShutdown();
void Trace(int level, const std::string& tag, const std::string& text, int kind);
void TraceFormat(int level, const std::string& tag, const char* format, int kind, ...)
    __attribute__((format(printf, 3, 5)));
// Queues a line for the writer thread; it reaches the file shortly after.
void TraceAppendLine(const std::string& line);
// Returns once every line queued so far is in the file.
void TraceFlush();
// One step of the mark thread, which runs it every second: writes the time mark
// "*|%H:%M:%S" when the local seconds of the day of platform::GetClock() are a
// multiple of the mark interval (not 0), at most once per second.
void TraceMarkStep();
bool TraceLevelOn(int level);
std::string TraceFileName();
