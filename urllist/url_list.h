#pragma once
// The URL list object: Add hands a list of URLs (one a line) to the running
// program through the hand-off, which starts the program when none runs.
// It keeps no state and shows nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

inline constexpr std::uint32_t S_OK = 0;
inline constexpr std::uint32_t E_FAIL = 0x80004005u;

class CUrlList {
public:
    // The hand-off's add-list send, given queue text: true when handed over.
    using SendList = std::function<bool(const std::string& queueText)>;
    explicit CUrlList(SendList sendList) : sendList_(std::move(sendList)) {}

    // list: UTF-8 text as the browser sends it. S_OK when the text was handed
    // to the running program, E_FAIL otherwise.
    std::uint32_t Add(std::string_view list);

private:
    SendList sendList_;
};
