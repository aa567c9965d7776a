/*
 * Converts the list first, then reduces the hand-off's outcome to a result code.
 */
#include "urllist/url_list.h"

#include "urllist/queue_text_utf8.h"

std::uint32_t CUrlList::Add(std::string_view list) {
    return sendList_(QueueTextFromUtf8(list)) ? S_OK : E_FAIL;
}
