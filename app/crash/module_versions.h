#pragma once
// The file-version section of the crash report: the program's own modules,
// the toolkit and the C library, then the other libraries it relies on. Made
// in ordinary code before any failure.

#include <string>

namespace crash {

// A version only the caller knows (the toolkit's); replaces one of that name.
void SetExtraLibraryVersion(const std::string& name, const std::string& version);

// The section's lines ("%15s: version"), in a buffer that is never freed, so
// that a handler reading an older one is never left with a dangling text.
const char* MakeVersionLines();

// The version of a shared library taken from its file name as loaded
// ("libcanberra.so.0.2.5" gives "0.2.5"); empty when no loaded library's
// name starts with prefix.
std::string LoadedLibraryFileVersion(const std::string& prefix);

}  // namespace crash
