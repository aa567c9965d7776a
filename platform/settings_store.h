#pragma once
// The per-user settings store: one text file in the registry export format
//   [Software\Korvel\Halvo\Settings\General]
//   "Name"="text"            plain text
//   "Name"=hex(2):...        or another marker for expandable text
//   "Name"=dword:0000000a    32-bit number
// Keys are backslash paths below the current user's root. Every change is
// written whole to a temporary file and renamed, under a cross-process lock,
// after re-reading the file, so two programs writing at once lose no value.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ValueType { String, ExpandString, Dword };

struct StoreValue {
    ValueType type = ValueType::String;
    std::string text;        // String and ExpandString
    std::uint32_t number = 0;  // Dword
};

class SettingsStore {
public:
    // The current user's store at ConfigDir()/registry.reg.
    static SettingsStore& User();

    explicit SettingsStore(std::string filePath);

    // Raw value; nullopt when the key or value is absent. Key comparison ignores case.
    std::optional<StoreValue> Read(const std::string& key, const std::string& name);
    // Text of a String or ExpandString value (ExpandString with $VAR / ${VAR} /
    // %VAR% references expanded, result cut at 1024 characters).
    std::optional<std::string> ReadString(const std::string& key, const std::string& name);
    std::optional<std::uint32_t> ReadDword(const std::string& key, const std::string& name);

    bool Write(const std::string& key, const std::string& name, const StoreValue& value);
    bool WriteString(const std::string& key, const std::string& name, const std::string& text);
    bool WriteExpandString(const std::string& key, const std::string& name, const std::string& text);
    bool WriteDword(const std::string& key, const std::string& name, std::uint32_t number);
    bool DeleteValue(const std::string& key, const std::string& name);
    // Deletes key with all keys below it. false when the key does not exist.
    bool DeleteTree(const std::string& key);
    bool KeyExists(const std::string& key);
    std::vector<std::string> SubKeys(const std::string& key);
    std::vector<std::string> ValueNames(const std::string& key);

    const std::string& FilePath() const { return path_; }

private:
    struct Impl;
    std::string path_;
    std::recursive_mutex mutex_;
    // Cached parse of the file, refreshed when the file changed on disk.
    std::map<std::string, std::map<std::string, StoreValue>> keys_;  // lower-cased key -> values
    std::map<std::string, std::string> keyNames_;                    // lower-cased key -> spelling
    std::int64_t loadedStamp_ = -1;
    friend struct Impl;
};

}  // namespace platform
