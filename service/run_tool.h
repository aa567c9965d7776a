#pragma once
// Runs a desktop database tool when it is installed.

#include <string>
#include <vector>

// Runs args[0] (searched in PATH) with its output discarded and waits for it,
// at most 20 seconds (then it is killed). false when the tool is not
// installed, could not start, or failed.
bool RunToolIfInstalled(const std::vector<std::string>& args);
