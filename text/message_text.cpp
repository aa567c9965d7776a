/*
 * Shortens outside UTF-8 text and gives it places to wrap. Each function passes over the bytes
 * once and counts only those that start a character, so a cut or break never splits one.
 * ClipMessageLines starts its count afresh after each LF, BreakLongRuns after each blank, tab or
 * LF.
 */
#include "text/message_text.h"

namespace {

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

std::string ClipText(std::string_view text, std::size_t maxCharacters) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (StartsCharacter(text[i]) && ++characters > maxCharacters)
            return std::string(text.substr(0, i)) + "\xE2\x80\xA6";
    return std::string(text);
}

std::string ClipMessageLines(std::string_view text, std::size_t maxCharacters) {
    std::string out;
    out.reserve(text.size() < 4096 ? text.size() : 4096);
    std::size_t characters = 0;
    bool cut = false;
    for (char c : text) {
        if (c == '\n') {
            out += c;
            characters = 0;
            cut = false;
            continue;
        }
        if (cut) continue;
        if (StartsCharacter(c) && ++characters > maxCharacters) {
            out += "\xE2\x80\xA6";
            cut = true;
            continue;
        }
        out += c;
    }
    return out;
}

std::string BreakLongRuns(std::string_view text, std::size_t maxRun) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t run = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n') {
            run = 0;
        } else if (StartsCharacter(c) && ++run > maxRun) {
            out += "\xE2\x80\x8B";
            // c itself opens the new run, so it already counts as one: with maxRun 3, "abcdefg"
            // breaks into "abc", "def" and "g".
            run = 1;
        }
        out += c;
    }
    return out;
}
