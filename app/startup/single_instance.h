#pragma once
// The hand-off to a copy of the program that already runs.

#include <string>

// Hands a URL or a list file name to a running copy; true when one took it.
bool HandoffSendOpen(const std::string& text);
// True when another copy of the program runs (and was brought to the front).
bool FindRunningInstance();
