/*
 * Turns state numbers into display names, range-checked first: long ones from text resources,
 * short ones from a table.
 */
#include "engine/download_state.h"

#include "resources/strings.h"

std::string StateLongName(int state) {
    if (state < kStatePause || state > kStateWaiting) return {};
    return LoadText(500 + static_cast<unsigned>(state));
}

const char* StateShortName(int state) {
    // Indexed by state, so the order must follow the constants: 6 gives "DL", like 2.
    static const char* const kNames[] = {"Pause", "Queue", "DL",     "Req", "Error",
                                         "Ok",    "DL",    "Stoped", "Wait"};
    if (state < kStatePause || state > kStateWaiting) return "?";
    return kNames[state];
}
