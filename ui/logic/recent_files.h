#pragma once
// The recent-file list of the File menu: four entries, newest first, kept in
// the settings store ("Recent File List", "File1".."File4").

#include <string>
#include <vector>

class CRecentFiles {
public:
    static constexpr int kMaxEntries = 4;
    void Load();
    void Save() const;
    // Moves path to the front (a path already listed is not listed twice).
    void Add(const std::string& path);
    void Remove(const std::string& path);
    const std::vector<std::string>& Entries() const { return entries_; }
    // The menu text of entry i: "&1 name" with the full path.
    static std::string MenuText(int index, const std::string& path);

private:
    std::vector<std::string> entries_;
};
