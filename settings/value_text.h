#pragma once
// The text form of settings values, one "Name=value" line each, as queue
// files carry them.

#include <string>
#include <string_view>

// Appends name "=" text CR LF. Each line break inside text (CR LF, LF CR, a
// lone CR or LF) becomes one blank, so a value always stays on its line.
void WriteTextLine(std::string& out, std::string_view name, std::string_view text);
// Appends name "=" value as signed decimal, CR LF.
void WriteIntLine(std::string& out, std::string_view name, int value);

// Reads an integer value as C's atol does: leading white space, an optional
// sign, then decimal digits up to the first other character; no digits give 0.
// Numbers beyond the 32-bit range are clamped to it.
int ParseIntValue(std::string_view text);
