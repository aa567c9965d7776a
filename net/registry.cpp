/*
 * Maps settings named by a single path onto a store that takes key and value name separately.
 * Reads and writes split the path first, while RegDeleteTree passes its key on whole. Reads fall
 * back to the caller's default when the store yields nothing, and writes turn the store's answer
 * into 1 or 0.
 */
#include "net/registry.h"

void SplitRegistryPath(const std::string& path, std::string& key, std::string& name) {
    // The last backslash divides: "A\B\C" gives key "A\B" and name "C", and a trailing one gives
    // an empty name.
    std::size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) {
        key.clear();
        name = path;
        return;
    }
    key = path.substr(0, slash);
    name = path.substr(slash + 1);
}

std::string RegReadString(platform::SettingsStore& root, const std::string& path,
                          const std::string& defaultValue) {
    std::string key, name;
    SplitRegistryPath(path, key, name);
    auto v = root.ReadString(key, name);
    return v ? *v : defaultValue;
}

int RegWriteString(platform::SettingsStore& root, const std::string& path, const std::string& text) {
    std::string key, name;
    SplitRegistryPath(path, key, name);
    return root.WriteString(key, name, text) ? 1 : 0;
}

int RegWriteExpandString(platform::SettingsStore& root, const std::string& path,
                         const std::string& text) {
    std::string key, name;
    SplitRegistryPath(path, key, name);
    return root.WriteExpandString(key, name, text) ? 1 : 0;
}

int RegReadInt(platform::SettingsStore& root, const std::string& path, int defaultValue) {
    std::string key, name;
    SplitRegistryPath(path, key, name);
    auto v = root.ReadDword(key, name);
    return v ? static_cast<int>(*v) : defaultValue;
}

int RegWriteInt(platform::SettingsStore& root, const std::string& path, int value) {
    std::string key, name;
    SplitRegistryPath(path, key, name);
    // The cast keeps the bits: -1 is written as 0xFFFFFFFF, and the cast in RegReadInt turns it
    // back into -1.
    return root.WriteDword(key, name, static_cast<std::uint32_t>(value)) ? 1 : 0;
}

int RegDeleteTree(platform::SettingsStore& root, const std::string& key) {
    return root.DeleteTree(key) ? 1 : 0;
}
