#include "ui/logic/about_text.h"

#include "text/format.h"
#include "resources/strings.h"
// Generated at every build (cmake/BuildStamp.cmake): the fixed date of a
// release build or of SOURCE_DATE_EPOCH, or none.
#include "build_stamp.h"

#ifndef HALVO_BUILD_DATE
#define HALVO_BUILD_DATE __DATE__
#define HALVO_BUILD_TIME __TIME__
#endif

std::string AboutVersionText(const char* buildTime, const char* buildDate) {
    return FormatRuntime(LoadText(106).c_str(), VersionText().c_str(), buildTime, buildDate);
}

std::string AboutVersionText() { return AboutVersionText(HALVO_BUILD_TIME, HALVO_BUILD_DATE); }
