/*
 * Fills string 106 with the version text, build time and build date, in that order.
 */
#include "ui/logic/about_text.h"

#include "text/format.h"
#include "resources/strings.h"

std::string AboutVersionText(const char* buildTime, const char* buildDate) {
    return FormatRuntime(LoadText(106).c_str(), VersionText().c_str(), buildTime, buildDate);
}
