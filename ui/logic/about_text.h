#pragma once
// The About box's version and build stamp: the version text, then the
// build's time and date.

#include <string>

// buildTime, buildDate: as the compiler gives them ("04:20:44", "May  6 1998").
std::string AboutVersionText(const char* buildTime, const char* buildDate);
// With this build's time and date: SOURCE_DATE_EPOCH's when it was set, a
// release build's last commit's, else when about_text.cpp was compiled.
std::string AboutVersionText();
