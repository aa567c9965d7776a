#pragma once
// halvo-get: the queue document, the scheduler and the engine without a
// window, driven by a one-second tick. Returns the exit status: 0 every
// download ok, 1 one did not end ok, 2 bad usage or unreadable input,
// 128 + signal when interrupted (130 for Ctrl-C).

#include <string>
#include <vector>

int RunHalvoGet(const std::vector<std::string>& args);
