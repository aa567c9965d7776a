#pragma once
// Checksum files as publishers give them beside their downloads (SHA256SUMS,
// MD5SUMS, *.sha512 ...): one sum a line, in the form the sum tools write,
//   HEX  NAME      (text mode)       HEX *NAME     (binary mode)
//   SHA256 (NAME) = HEX              (the BSD tag form)
// The algorithm of an untagged line is the one whose digest has its length.
// Blank lines and "#" comments are skipped; a bad line is reported and spoils
// no other.

#include <string>
#include <string_view>
#include <vector>

#include "engine/checksum.h"

struct ChecksumFileEntry {
    std::string name;  // the file name, without any folder the line gives
    Checksum sum;
};

struct ChecksumFileProblem {
    int line = 0;      // from 1
    unsigned text = 0;  // the numbered text of the reason, with one %s for arg
    std::string arg;
};

// "FILE, line N: reason" in the current language.
std::string ChecksumFileProblemText(const std::string& file, const ChecksumFileProblem& problem);

struct ChecksumFileContents {
    std::vector<ChecksumFileEntry> entries;  // one a name, in the file's order
    std::vector<ChecksumFileProblem> problems;
};

ChecksumFileContents ReadChecksumFile(std::string_view text);

// Whether one line is a checksum line of either form: a file whose first line
// that is neither blank nor a comment is one is taken as a checksum file.
bool LooksLikeChecksumFile(std::string_view text);

// The file name a line's NAME names: its last path part ("" for a folder).
std::string ChecksumFileName(std::string_view name);
