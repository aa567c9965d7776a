#include "engine/rollback.h"

#include <cctype>

#include "text/tokens.h"

std::int64_t SmartRollbackCut(std::string_view tail, const std::string& proxyError) {
    std::string data(tail);
    for (char& c : data) {
        if (c == '\0') c = ' ';
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::size_t earliest = std::string::npos;
    std::size_t position = 0;
    for (std::string fragment = NextToken(proxyError, ",", position); !fragment.empty();
         fragment = NextToken(proxyError, ",", position)) {
        const std::size_t found = data.find(fragment);
        if (found < earliest) earliest = found;
    }
    if (earliest == std::string::npos) return -1;
    return static_cast<std::int64_t>(data.size() - earliest);
}
