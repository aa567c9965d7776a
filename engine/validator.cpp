/*
 * Picks the header value that identifies a file's version and checks later answers against it.
 * ReplyValidator chooses what to record; PartIsSameVersion reads the same kind of header from the
 * new answer, so a tag is not compared with a date.
 */
#include "engine/validator.h"

#include "net/http_headers.h"
#include "text/text.h"

namespace {

std::string ETagOf(const CHttpHeaders& headers) { return std::string(Trim(headers.Get("ETag"))); }
std::string ModifiedOf(const CHttpHeaders& headers) { return std::string(Trim(headers.Get("Last-Modified"))); }

}  // namespace

bool IsEntityTag(const std::string& validator) {
    return !validator.empty() && (validator.front() == '"' || StartsWithNoCase(validator, "W/"));
}

std::string ReplyValidator(const CHttpHeaders& headers) {
    const std::string tag = ETagOf(headers);
    if (IsEntityTag(tag) && !StartsWithNoCase(tag, "W/")) return tag;
    return ModifiedOf(headers);
}

std::string PartValidator(const std::string& validator, const CHttpHeaders& headers) {
    return IsEntityTag(validator) ? ETagOf(headers) : ModifiedOf(headers);
}

bool PartIsSameVersion(const std::string& validator, const CHttpHeaders& headers) {
    if (validator.empty()) return true;
    // With "a1" recorded, an answer tagged W/"a1" differs, while one carrying only a Last-Modified
    // yields "" and passes.
    const std::string now = PartValidator(validator, headers);
    // Entity tags compare strongly, byte for byte, as ranges need.
    return now.empty() || now == validator;
}
