#pragma once
// The folder description file ("descript.ion"): one line per file, the name
// (in double quotes when it holds a blank or a quote), one space, the description.
// Updates of one folder's file are serialised across threads and processes.

#include <string>

// Replaces (or, with an empty or blank description, removes) the line of the
// file at path in the description file fileName of its folder. 1 when the file
// was written or nothing had to be written, 0 when the update was given up (also
// for a file name holding a line break, which no line can carry).
int UpdateDescriptionFile(const std::string& path, const std::string& description,
                          const std::string& fileName);

// The name as a line writes it: as it stands, or in double quotes with each
// quote inside doubled when it holds a blank (space, tab ...) or a quote, so
// that no blank at its ends is trimmed away and no quote ends it early.
std::string QuoteDescriptionName(const std::string& name);
// The name of a line as written above (a quoted name ends at a quote that is
// not doubled); an unquoted one runs to the first space. false when the line
// has no name: no space, or no closing quote.
bool ReadDescriptionName(const std::string& line, std::string& name);

// Reads up to the next line feed from fd, skipping carriage returns, and trims
// white space at both ends. 1 when a line was read (also a last one without a
// line feed), 0 at the end of the file when no byte was left.
int ReadFileLine(int fd, std::string& text);
// Writes text and CR LF; 1 when all of it was written.
int WriteFileLine(int fd, const std::string& text);

// The named mutex of a description file: its full path upper-cased with every
// separator, blank and ":" made "_".
std::string DescriptionMutexName(const std::string& descriptionPath);
