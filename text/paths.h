#pragma once
// File path pieces and DOS-style file masks. Both "\" and "/" count as
// separators, so names taken from URLs and from Windows-style settings split alike.

#include <string>

// drive: "X:" when the second character is ":"; folder: up to and including the
// last separator; name: the rest without its extension; extension: from the last
// "." of the rest on, or the bare "." when there is none.
void SplitPath(const std::string& path, std::string& drive, std::string& folder, std::string& name,
               std::string& extension);
// drive + folder + name + extension, leaving out an extension that is exactly ".".
std::string MakePath(const std::string& drive, const std::string& folder, const std::string& name,
                     const std::string& extension);

std::string PathTitle(const std::string& path);    // name
std::string PathNameExt(const std::string& path);  // name + extension ("README" -> "README.")
std::string PathFolder(const std::string& path);   // drive + folder
std::string PathExt(const std::string& path);      // extension
std::string PathReplaceExt(const std::string& path, const std::string& extension);
// path unchanged when it has an extension, else path + extension.
std::string PathDefaultExt(const std::string& path, const std::string& extension);

// Absolute form of path against the current directory, with "." and ".."
// resolved by text alone, so it also works for paths that do not exist yet.
// Symbolic links are not followed. Empty for an empty path.
std::string FullPath(const std::string& path);

// ASCII upper case; other bytes are kept.
std::string UpperCopy(const std::string& text);

// Case-sensitive: "?" is one character, a "*" matches everything that remains
// (anything after the first "*" is not looked at).
bool WildcardMatch(const std::string& pattern, const std::string& text);
// Name and extension of fileName matched separately against those of mask,
// ignoring case: "*.*" matches "README", "*" does not match "a.txt".
bool MatchFileMask(const std::string& mask, const std::string& fileName);
