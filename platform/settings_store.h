#pragma once
// The per-user settings store: one text file in the registry export format
//   Halvo Settings Store 1
//   [Software\Korvel\Halvo\Settings\General]
//   "Name"="text"            plain text (\\ \" \n \r \t \xHH escapes)
//   "Path"=expand:"$HOME/x"  expandable text
//   "Count"=dword:0000000a   32-bit number
//   @="text"                 the key's default value (value name "")
//   ; end
// Keys are backslash paths below the current user's root; every key's parents
// exist as keys too. Every change is written whole to a temporary file and
// renamed, under a cross-process lock, after re-reading the file, so two
// programs writing at once lose no value. A file that is damaged or cut short
// (no end line) is read as far as it is valid and copied aside before it is
// first replaced. Key and value names compare without regard to ASCII case.

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class ValueType { String, ExpandString, Dword };

struct StoreValue {
    ValueType type = ValueType::String;
    std::string text;        // String and ExpandString
    std::uint32_t number = 0;  // Dword

    static StoreValue Text(std::string t) { return {ValueType::String, std::move(t), 0}; }
    static StoreValue Expand(std::string t) { return {ValueType::ExpandString, std::move(t), 0}; }
    static StoreValue Number(std::uint32_t n) { return {ValueType::Dword, std::string(), n}; }
    bool operator==(const StoreValue&) const = default;
};

// The parsed content of a store file.
struct StoreEntry {
    std::string name;  // spelling as written
    StoreValue value;
};
struct StoreKey {
    std::string name;                           // full path, spelling as first written
    std::map<std::string, StoreEntry> values;   // lower-cased value name -> entry
};
using StoreTree = std::map<std::string, StoreKey>;  // lower-cased key path -> key

class SettingsStore {
public:
    // The current user's store at ConfigDir()/registry.reg (a new object when
    // the configuration folder changed since the last call; references to
    // earlier objects stay valid).
    static SettingsStore& User();

    explicit SettingsStore(std::string filePath);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Raw value; nullopt when the key or value is absent. Key comparison ignores case.
    std::optional<StoreValue> Read(const std::string& key, const std::string& name);
    // Text of a String or ExpandString value (ExpandString with $VAR / ${VAR} /
    // %VAR% references expanded, result cut at 1024 characters).
    std::optional<std::string> ReadString(const std::string& key, const std::string& name);
    std::optional<std::uint32_t> ReadDword(const std::string& key, const std::string& name);

    // Writers create the key and its parents when absent. false on failure
    // (empty key, a key part with control characters, file not writable).
    bool Write(const std::string& key, const std::string& name, const StoreValue& value);
    bool WriteString(const std::string& key, const std::string& name, const std::string& text);
    bool WriteExpandString(const std::string& key, const std::string& name, const std::string& text);
    bool WriteDword(const std::string& key, const std::string& name, std::uint32_t number);
    // Several values of one key in a single rewrite of the file.
    bool WriteValues(const std::string& key,
                     const std::vector<std::pair<std::string, StoreValue>>& values);
    // Creates the key (and its parents) without values.
    bool CreateKey(const std::string& key);
    // false when the value does not exist.
    bool DeleteValue(const std::string& key, const std::string& name);
    // Deletes key with all keys below it. false when the key does not exist.
    bool DeleteTree(const std::string& key);
    bool KeyExists(const std::string& key);
    // True when some key holds a value (keys alone do not count).
    bool HoldsValues();
    // Names of the keys directly below key / of its values, as spelt when written.
    std::vector<std::string> SubKeys(const std::string& key);
    std::vector<std::string> ValueNames(const std::string& key);

    const std::string& FilePath() const { return path_; }
    std::string LockPath() const { return path_ + ".lock"; }

    // Collects the changes made through this store while it lives and writes
    // them in one rewrite of the file (one sync instead of one per value).
    // Holds the store's lock meanwhile, so other threads wait; reads in the
    // batch see its changes. Nested batches commit with the outermost one.
    // A batch is opened and ended on one thread.
    class Batch {
    public:
        explicit Batch(SettingsStore& store);
        ~Batch();  // commits when Commit() was not called
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Writes the collected changes; false when the file could not be written.
        bool Commit();

    private:
        SettingsStore& store_;
        bool done_ = false;
    };

private:
    struct Impl;
    struct Stamp {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        std::int64_t mtimeNs = 0;
        std::int64_t ctimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    std::string path_;
    std::recursive_mutex mutex_;
    // Cached parse of the file, refreshed when the file changed on disk.
    StoreTree keys_;
    Stamp stamp_;
    bool loaded_ = false;
    // Open batches and the changes they collected (each returns false when it changed nothing).
    int batchDepth_ = 0;
    std::vector<std::function<bool(StoreTree&)>> pending_;
    bool Change(const std::function<bool(StoreTree&)>& change);
    friend struct Impl;
};

}  // namespace platform
