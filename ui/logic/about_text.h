#pragma once
// The About box's version and build stamp: the version text, then the
// build's time and date.

#include <string>

// buildTime, buildDate: as the compiler gives them ("04:20:44", "May  6 1998").
std::string AboutVersionText(const char* buildTime = __TIME__, const char* buildDate = __DATE__);
