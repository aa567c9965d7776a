#pragma once
// White space and ASCII case: the one trim and the case-free comparisons that
// every parser of outside text uses (URLs, headers, queue files, settings).

#include <string>
#include <string_view>

// Space, tab, CR, LF, vertical tab, form feed.
bool IsBlank(char c);
// text without its leading and trailing blanks.
std::string_view Trim(std::string_view text);
char LowerAscii(char c);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
