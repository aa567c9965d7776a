#pragma once
// Where a download is kept is never left relative: a relative folder would
// move with the folder the program happens to start in, so a finished file
// would no longer be found and would be fetched again elsewhere.

#include <string>

// folder made absolute below base (an absolute folder ending in "/"): empty is
// base itself, "a/../b" is base + "b/"; an absolute folder stays as it is.
// The result ends in "/".
std::string AbsoluteStoreIn(const std::string& folder, const std::string& base);
bool IsAbsoluteFolder(const std::string& folder);

// The program-wide folder a desktop start uses: the stored one, else (none
// stored) the desktop's download folder; a relative one is taken below home.
std::string StartupStoreIn(const std::string& stored, const std::string& downloadFolder, const std::string& home);
