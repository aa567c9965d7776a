/*
 * Moves values between a page's record and its control states, checking the number fields on the
 * way in. ToControls asks the derived page's Get for each state. FromControls passes each Number
 * text through CheckNumber, which parses it by hand and applies the range, and calls Set only
 * after the last check has passed, so a refusal leaves the record as it was.
 */
#include "settings/options_page.h"

#include <cctype>
#include <cstdint>

#include "text/format.h"
#include "resources/strings.h"

namespace {

// The framework's texts for refused numbers.
constexpr unsigned kTextEnterInteger = 61712;
constexpr unsigned kTextEnterIntegerBetween = 61715;

// A whole signed decimal integer with optional blanks around it.
std::optional<long long> ParseWholeInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::size_t digits = i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Stops while another digit still surely fits, so value * 10 + 9 cannot overflow. The few
        // 64-bit numbers refused early are far outside 32 bits and would be refused by CheckNumber
        // anyway.
        if (value > (INT64_MAX - 9) / 10) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    // A lone sign or only blanks has no digits and is not a number.
    if (i == digits) return std::nullopt;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i != text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

NumberCheck CheckNumber(const std::string& text, const NumberRange& range) {
    NumberCheck result;
    const std::optional<long long> value = ParseWholeInteger(text);
    const bool fits = value && *value >= INT32_MIN && *value <= (range.isUnsigned ? UINT32_MAX : INT32_MAX);
    if (!fits && !range.present) {
        result.message = LoadText(kTextEnterInteger);
        return result;
    }
    if (range.present) {
        // A number that did not fit, or no number at all, has nothing to compare; the placeholder
        // is refused by the !fits test below.
        long long compared = fits ? *value : range.max + 1;
        if (fits && range.isUnsigned) compared = static_cast<std::uint32_t>(static_cast<std::int64_t>(*value));
        if (!fits || compared < range.min || compared > range.max) {
            result.message = FormatRuntime(LoadText(kTextEnterIntegerBetween).c_str(),
                                           std::to_string(range.min).c_str(), std::to_string(range.max).c_str());
            return result;
        }
    }
    result.ok = true;
    // Both refusals above have returned, so value is set here; 4294967295 in an unsigned field is
    // kept as -1.
    result.value = static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(*value)));
    return result;
}

int COptionsPage::IndexOf(int id) const {
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].id == id) return static_cast<int>(i);
    return -1;
}

std::vector<ControlState> COptionsPage::ToControls() const {
    std::vector<ControlState> states(controls_.size());
    for (std::size_t i = 0; i < controls_.size(); ++i) states[i] = Get(i);
    return states;
}

std::optional<ExchangeError> COptionsPage::FromControls(const std::vector<ControlState>& states) {
    if (states.size() != controls_.size()) return ExchangeError{0, 0, "internal: wrong number of controls"};
    std::vector<ControlState> taken = states;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const OptionControl& c = controls_[i];
        if (c.kind != ControlKind::Number) continue;
        const NumberCheck check = CheckNumber(states[i].text, c.range);
        if (!check.ok) return ExchangeError{i, c.id, check.message};
        taken[i].number = check.value;
    }
    for (std::size_t i = 0; i < controls_.size(); ++i) Set(i, taken[i]);
    return std::nullopt;
}
