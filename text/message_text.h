#pragma once
// What a message shows of outside text (a line of a queue file, an address):
// at most the first 200 characters of a line, so that a message box fits the
// screen and its buttons can be reached.

#include <cstddef>
#include <string>
#include <string_view>

// How much of one line of outside text a message quotes.
inline constexpr std::size_t kQuotedLineCharacters = 200;
// The longest line a message box shows: a quoted line and the words around it.
inline constexpr std::size_t kMessageLineCharacters = 240;
// The longest run of characters without a place to wrap that a box shows.
inline constexpr std::size_t kMessageRunCharacters = 40;

// text (UTF-8) cut to its first maxCharacters characters, with "..." (U+2026)
// after them when anything was cut.
std::string ClipText(std::string_view text, std::size_t maxCharacters = kQuotedLineCharacters);

// text with every line (ended by LF) clipped as ClipText does.
std::string ClipMessageLines(std::string_view text, std::size_t maxCharacters = kMessageLineCharacters);

// text with a zero-width space (U+200B) after every maxRun characters of a
// run without a blank, tab or line end: the toolkit wraps a box's lines only
// where it may break them.
std::string BreakLongRuns(std::string_view text, std::size_t maxRun = kMessageRunCharacters);

// What a message box shows of text: ClipMessageLines, then BreakLongRuns.
inline std::string MessageBoxText(std::string_view text) { return BreakLongRuns(ClipMessageLines(text)); }
