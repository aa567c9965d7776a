#pragma once
// The host's messages: the request {"Add": TEXT} and the answer {"result": N}.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// TEXT of a request {"Add": TEXT} as UTF-8; nullopt when the message is not
// JSON, not an object, or its "Add" is missing or not a text. Other members
// are ignored.
std::optional<std::string> ParseAddRequest(std::string_view json);
// {"result": result}: the answer to a request that is not an Add.
std::string ResultMessage(std::uint32_t result);

struct UrlListAnswer;
// The answer to an Add: {"result": R, "taken": T, "notTaken": N}, with
// "busy": true when the program was busy.
std::string AnswerMessage(const UrlListAnswer& answer);
