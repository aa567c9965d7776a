#include "ui/logic/tooltip_text.h"

std::string BreakLongWords(const std::string& text, std::size_t maxChars) {
    if (maxChars == 0) return text;
    std::string out;
    out.reserve(text.size() + text.size() / maxChars);
    std::size_t run = 0;  // characters since the last blank or line end
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool continuation = (c & 0xC0) == 0x80;
        if (c == ' ' || c == '\n' || c == '\t') {
            run = 0;
        } else if (!continuation) {
            if (run == maxChars) {
                out += '\n';
                run = 0;
            }
            ++run;
        }
        out += text[i];
    }
    return out;
}
