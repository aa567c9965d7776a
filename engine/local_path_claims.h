#pragma once
// The local paths that the downloads of this process hold, and the program's
// own files. A download writes only a path that no other download holds and
// that is none of the program's files, so two downloads never mix their data
// in one file and none writes into the queue file or the settings store.
// Paths are compared in their canonical form (CanonicalLocalPath).

#include <string>

#include "engine/download_id.h"

// Absolute, "." and ".." resolved, the folder's links followed when it exists
// (the file itself is never followed).
std::string CanonicalLocalPath(const std::string& path);

// Takes path for owner, who may hold several. false when another owner holds
// it or it is one of the program's files.
bool ClaimLocalPath(DownloadId owner, const std::string& path);
void ReleaseLocalPath(DownloadId owner, const std::string& path);
// True when path is held by another owner or is one of the program's files.
bool LocalPathTaken(DownloadId owner, const std::string& path);

// The queue file the document reads and saves ("" when it has none).
void SetQueueFilePath(const std::string& path);
