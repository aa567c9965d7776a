/*
 * Formats numbers and the time for the status bar, without keeping any state.
 */
#include "ui/logic/status_texts.h"

#include "text/format.h"
#include "resources/strings.h"

std::string TrafficPaneText(std::int64_t lastTickBytes, std::int64_t totalBytes,
                            std::int64_t secondsSinceStart) {
    // At least 1, which avoids a division by zero: 3000 bytes in 2 seconds average 1500, in 0
    // seconds 3000.
    const std::int64_t seconds = secondsSinceStart < 1 ? 1 : secondsSinceStart;
    return FormatRuntime(LoadText(105).c_str(), static_cast<long long>(lastTickBytes),
                         static_cast<long long>(totalBytes / seconds));
}

std::string TotalPaneText(std::int64_t totalBytes) {
    return FormatText("%lld", static_cast<long long>(totalBytes));
}

std::string ClockPaneText(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, " %X ", &local);
    // strftime returns 0 when the text does not fit, which gives an empty string.
    return std::string(buffer, n);
}
