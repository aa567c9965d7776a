#pragma once
// The URL list object: Add hands a list of URLs (one a line) to the running
// program through the hand-off, which starts the program when none runs.
// It keeps no state and shows nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

inline constexpr std::uint32_t S_OK = 0;
inline constexpr std::uint32_t E_FAIL = 0x80004005u;

// What became of one Add: S_OK only when the program took every line.
struct UrlListAnswer {
    std::uint32_t result = E_FAIL;
    std::size_t taken = 0;     // lines (links) the program took
    std::size_t notTaken = 0;  // lines it did not take
    bool busy = false;         // the program runs but could not take them now
};

class CUrlList {
public:
    // The hand-off's add-list send, given queue text.
    using SendList = std::function<UrlListAnswer(const std::string& queueText)>;
    explicit CUrlList(SendList sendList) : sendList_(std::move(sendList)) {}

    // list: UTF-8 text as the browser sends it, one address a line.
    UrlListAnswer Add(std::string_view list);

private:
    SendList sendList_;
};

// The browser's list as the queue reader takes it: well-formed text (see
// QueueTextFromUtf8), and an address of a scheme the reader takes only
// named ("https://") written as "Url=" and the address, so that it is not
// taken for an invalid line.
std::string QueueTextFromBrowserList(std::string_view list);
