#include "ui/logic/status_texts.h"

#include "resources/strings.h"
#include "settings/size_text.h"
#include "text/format.h"

namespace {

constexpr unsigned kPlainTrafficText = 105;
constexpr unsigned kTrafficText = 1880;
constexpr unsigned kTotalText = 1873;
constexpr unsigned kActiveText = 1872;

}  // namespace

std::string TrafficPaneText(std::int64_t lastTickBytes, std::int64_t totalBytes,
                            std::int64_t secondsSinceStart, int sizeFormat) {
    const std::int64_t seconds = secondsSinceStart < 1 ? 1 : secondsSinceStart;
    const std::int64_t average = totalBytes / seconds;
    if (!IsReadableSizeFormat(sizeFormat))
        return FormatRuntime(LoadText(kPlainTrafficText).c_str(), static_cast<long long>(lastTickBytes),
                             static_cast<long long>(average));
    return FormatRuntime(LoadText(kTrafficText).c_str(), FormatSpeed(lastTickBytes, sizeFormat).c_str(),
                         FormatSpeed(average, sizeFormat).c_str());
}

std::string TotalPaneText(std::int64_t totalBytes, int sizeFormat) {
    if (!IsReadableSizeFormat(sizeFormat)) return FormatText("%lld", static_cast<long long>(totalBytes));
    return FormatRuntime(LoadText(kTotalText).c_str(), FormatSize(totalBytes, sizeFormat).c_str());
}

std::string ActivePaneText(int active, int count) {
    return FormatRuntime(LoadText(kActiveText).c_str(), active, count);
}

std::string ClockPaneText(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, " %X ", &local);
    // strftime returns 0 when the text does not fit, which gives an empty string.
    return std::string(buffer, n);
}
