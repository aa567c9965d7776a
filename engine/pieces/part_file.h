#pragma once
// The file of a download fetched in pieces, while pieces are missing: its
// data under NAME.halvo-part beside the final name, and the map of what is
// on disk under NAME.halvo-part.map. The map is written only after the data
// it describes is synced, each time whole (a new file renamed over the old),
// so after a crash at any moment it names no byte that is not there.

#include <cstdint>
#include <mutex>
#include <string>

#include "engine/pieces/part_map.h"

class CPartFile {
public:
    // For the download whose final file is finalPath.
    explicit CPartFile(std::string finalPath);
    ~CPartFile();
    CPartFile(const CPartFile&) = delete;
    CPartFile& operator=(const CPartFile&) = delete;

    static std::string DataPath(const std::string& finalPath) { return finalPath + ".halvo-part"; }
    static std::string MapPath(const std::string& finalPath) { return finalPath + ".halvo-part.map"; }
    const std::string& Data() const { return data_; }

    // Opens the data file, creating it. With a map that is whole, of a file
    // of total bytes and of validator, and with every byte it names on disk,
    // done gets its ranges; else the data file is started over (emptied) and
    // done is empty. False with errno set when the file could not be opened.
    bool Open(std::int64_t total, const std::string& validator, std::vector<ByteRange>& done);
    // Writes count bytes at offset (all of them, or false with errno set).
    bool WriteAt(std::int64_t offset, const char* data, std::size_t count);
    // The bytes at [offset, offset + count) into out; false when fewer could be read.
    bool ReadAt(std::int64_t offset, std::size_t count, std::string& out) const;
    // Syncs the data, then replaces the map with map. False with errno set.
    bool SaveMap(const PartMap& map);
    // The data file, whole, is renamed to finalPath (never over a file that
    // is there) and the map removed. False with errno set.
    bool Finish();
    // Removes the data file and its map (a download started over without pieces).
    void Remove();
    void Close();

private:
    std::string final_;
    std::string data_;
    std::string map_;
    int fd_ = -1;
    std::mutex saveMutex_;  // one map write at a time
};
