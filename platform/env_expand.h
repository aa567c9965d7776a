#pragma once
// Expansion of environment references in expandable settings texts.

#include <cstddef>
#include <string>

namespace platform {

// Replaces $NAME, ${NAME} and %NAME% by the variable's value. A reference to
// an unset variable, or one that is not well formed, is kept as written. The
// result is cut at limit characters.
std::string ExpandEnvironmentReferences(const std::string& text, std::size_t limit = 1024);

}  // namespace platform
