#include "urllist/url_list.h"

#include <strings.h>

#include "urllist/queue_text_utf8.h"

std::string QueueTextFromBrowserList(std::string_view list) {
    const std::string text = QueueTextFromUtf8(list);
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::size_t first = text.find_first_not_of(" \t", at);
        if (first < end && strncasecmp(text.c_str() + first, "https://", 8) == 0) {
            out.append(text, at, first - at);
            out += "Url=";
            out.append(text, first, end - first);
        } else {
            out.append(text, at, end - at);
        }
        at = end;
    }
    return out;
}

UrlListAnswer CUrlList::Add(std::string_view list) { return sendList_(QueueTextFromBrowserList(list)); }
