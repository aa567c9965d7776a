#include "engine/rollback.h"

#include <cctype>

#include "text/tokens.h"

namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\0') c = ' ';
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Marks that open a markup page: a fragment found inside such a page (a
// status line quoted in its text) means that the page began at its opener.
constexpr std::string_view kPageOpeners[] = {"<!DOCTYPE", "<HTML", "<HEAD", "<BODY", "<?XML"};

}  // namespace

std::int64_t SmartRollbackCut(std::string_view tail, const std::string& proxyError) {
    const std::string data = Upper(tail);
    std::size_t earliest = std::string::npos;
    std::size_t position = 0;
    for (std::string fragment = NextToken(proxyError, ",", position); !fragment.empty();
         fragment = NextToken(proxyError, ",", position)) {
        const std::size_t found = data.find(Upper(fragment));
        if (found < earliest) earliest = found;
    }
    if (earliest == std::string::npos) return -1;
    for (std::string_view opener : kPageOpeners) {
        const std::size_t found = data.find(opener);
        if (found < earliest) earliest = found;
    }
    return static_cast<std::int64_t>(data.size() - earliest);
}
