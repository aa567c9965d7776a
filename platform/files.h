#pragma once
// Small POSIX file helpers. Operations return 1 on success and 0 on failure
// with errno left as the failing call set it (see LastErrorText).

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

// True when something (file, folder, device...) exists at path.
bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
// Size of the regular file at path (symbolic links followed); -1 when absent or not a file.
std::int64_t FileSize(const std::string& path);
// Modification time of path; -1 when absent.
std::time_t FileModifiedTime(const std::string& path);

// Creates path and any missing parents (like mkdir -p) with mode (umask applies).
// 1 when the folder exists afterwards.
int CreateFolders(const std::string& path, mode_t mode = 0755);
// Removes a file (not a folder).
int RemoveFile(const std::string& path);
// Renames from to to, replacing to when it is a file.
int RenameFile(const std::string& from, const std::string& to);
// Sets the access and modification times of path to t.
int SetFileTime(const std::string& path, std::time_t t);

// Reads the whole file into out (out is left empty on failure).
int ReadWholeFile(const std::string& path, std::string& out);
// Writes all of data to fd, going on after short writes and EINTR.
bool WriteAll(int fd, const char* data, std::size_t size);
// Replaces path with bytes so that readers see either the old or the new file,
// never a part: a temporary file in the same folder is written, synced, given
// mode and renamed over path.
int WriteFileAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0644);

// The same written piece by piece, for a file too large to be held whole in
// memory first. The temporary file is removed when the writer goes without a
// Commit, or when a Write or the Commit failed.
class AtomicFile {
public:
    AtomicFile(const std::string& path, mode_t mode);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // false once any write failed (errno as that write left it).
    bool Write(const char* data, std::size_t size);
    // Syncs, renames over path and syncs its folder; 1 when path now holds
    // everything written.
    int Commit();

private:
    void Discard();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;  // the errno of the first failure
};

// The system's text for an errno value.
std::string LastErrorText(int err);

// Removes folder when it is empty, then each parent that became empty, up to
// but not including stopAt (which must be a prefix of folder, else nothing is removed).
void RemoveEmptyFolders(const std::string& folder, const std::string& stopAt);
// Folder part of path without the trailing "/" ("." when path has none, "/" for the root).
std::string ParentFolder(const std::string& path);

}  // namespace platform
