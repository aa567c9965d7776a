#pragma once
// A text for a tooltip: the toolkit wraps it at its blanks only, so a word
// longer than a line (an address, a request line) runs off the screen. Such a
// word is broken every maxChars characters (never inside a UTF-8 sequence).

#include <cstddef>
#include <string>

std::string BreakLongWords(const std::string& text, std::size_t maxChars);
