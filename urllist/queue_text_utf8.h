#pragma once
// The one conversion of a URL list that arrives from the browser (UTF-8) into
// the text the queue reader takes.

#include <string>
#include <string_view>

// The queue reader takes the program's own text (UTF-8) up to the first NUL.
// A NUL and every byte that is not part of a well-formed UTF-8 sequence
// (including encoded surrogates and overlong forms) become '?', the stand-in
// for a character the program's text cannot carry, so that nothing after it
// is lost and the reader never sees a broken sequence.
std::string QueueTextFromUtf8(std::string_view utf8);
