#pragma once
// The free names a download's file takes when the name it would have is not
// its own: "report.pdf", then "report (1).pdf", "report (2).pdf" ..., as
// browsers name a second copy.

#include <string>

// name with " (n)" before its extension (the part from its last dot on; a
// name without a dot past its first character has none).
std::string NumberedFileName(const std::string& name, int n);

// name is base or base numbered with 1 to 9999 as NumberedFileName writes it.
bool IsNumberedFileNameOf(const std::string& name, const std::string& base);
