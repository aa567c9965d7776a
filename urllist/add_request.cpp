#include "urllist/add_request.h"

#include <nlohmann/json.hpp>

#include "urllist/url_list.h"

std::optional<std::string> ParseAddRequest(std::string_view json) {
    // No exceptions: a parse failure gives a discarded value. The parser checks
    // UTF-8 and surrogate pairs and keeps its own stack, so deep nesting is safe.
    const nlohmann::json request = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (request.is_discarded() || !request.is_object()) return std::nullopt;
    const auto add = request.find("Add");
    if (add == request.end() || !add->is_string()) return std::nullopt;
    return add->get<std::string>();
}

std::string ResultMessage(std::uint32_t result) {
    return nlohmann::json{{"result", result}}.dump();
}

std::string AnswerMessage(const UrlListAnswer& answer) {
    nlohmann::json json{{"result", answer.result}, {"taken", answer.taken}, {"notTaken", answer.notTaken}};
    if (answer.busy) json["busy"] = true;
    return json.dump();
}
