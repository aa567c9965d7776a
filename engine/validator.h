#pragma once
// Which version of a file a partial file holds, as its server names it, so
// that a resume appends only to the same version (If-Range).

#include <string>

class CHttpHeaders;

// The validator of an answer: its strong ETag, else its Last-Modified; ""
// when it names neither. A weak ETag ("W/...") is passed over: If-Range may
// carry only a strong one.
std::string ReplyValidator(const CHttpHeaders& headers);

// True when validator is an entity tag (else it is a date).
bool IsEntityTag(const std::string& validator);

// The answer's validator of the kind validator is: its ETag for an entity
// tag, else its Last-Modified ("" when it has none).
std::string PartValidator(const std::string& validator, const CHttpHeaders& headers);

// Whether a 206 answer is a part of the version validator names. It is not
// when it carries an ETag (for a recorded ETag) or a Last-Modified (for a
// recorded date) that differs; an answer that names no version, or an empty
// validator, is taken as the same.
bool PartIsSameVersion(const std::string& validator, const CHttpHeaders& headers);
