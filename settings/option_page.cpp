/*
 * Checks the text of a number field before a page takes it, and looks up page captions.
 * CheckNumberField parses into 64 bits, tests the 32-bit limits and then the field's own range,
 * and hands back a message when either fails.
 */
#include "settings/option_page.h"

#include <cerrno>
#include <cstdlib>

#include "text/format.h"
#include "resources/strings.h"

namespace {

bool ParseInteger(const std::string& text, long long& out) {
    std::size_t begin = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos) return false;
    const std::string digits = text.substr(begin, end - begin + 1);
    // strtoll reports overflow only through errno and does not clear it on success, so an old
    // value would refuse a good number.
    errno = 0;
    char* stop = nullptr;
    const long long value = std::strtoll(digits.c_str(), &stop, 10);
    // Leftover characters refuse the whole text: "12a" stops at the a.
    if (errno != 0 || stop == digits.c_str() || *stop != '\0') return false;
    out = value;
    return true;
}

}  // namespace

FieldCheck CheckNumberField(const FieldDef& def, const std::string& text, int& out) {
    long long value = 0;
    const bool parsed = ParseInteger(text, value);
    const bool fits = parsed && value >= INT_MIN && value <= (def.isUnsigned ? 4294967295LL : INT_MAX);
    const auto refuse = [&] {
        FieldCheck check;
        check.ok = false;
        check.message = def.ranged ? FormatRuntime(LoadText(61714).c_str(), static_cast<long long>(def.min),
                                                    static_cast<long long>(def.max))
                                    : LoadText(61712);
        return check;
    };
    if (!fits) return refuse();
    if (def.ranged) {
        // An unsigned field compares the 32-bit pattern: -1 is 4294967295.
        const long long compared = def.isUnsigned ? static_cast<long long>(static_cast<std::uint32_t>(value)) : value;
        if (compared < def.min || compared > def.max) return refuse();
    }
    // Going through uint32_t keeps the bit pattern: an unsigned 4294967295 is stored as -1.
    out = static_cast<int>(static_cast<std::uint32_t>(value));
    return {};
}

std::string COptionsPage::Caption() const { return LoadDialogCaption(DialogId()); }
