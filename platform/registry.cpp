/*
 * Turns registry-style calls on one path text into SettingsStore calls. The value accessors cut
 * the path into key and value name with Split, pass both to the store they were given and reduce
 * the outcome to a default value or to 1 and 0. RegDeleteTree passes its argument on whole, as a
 * key.
 */
#include "platform/registry.h"

#include <utility>

void SplitRegistryPath(const std::string& path, std::string& key, std::string& name) {
    std::size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) {
        key.clear();
        name = path;
        return;
    }
    key = path.substr(0, slash);
    // For a path ending in "\" this is the empty text, the name of the default value: "a\b\" gives
    // key "a\b" and name "".
    name = path.substr(slash + 1);
}

namespace {

std::pair<std::string, std::string> Split(const std::string& path) {
    std::pair<std::string, std::string> parts;
    SplitRegistryPath(path, parts.first, parts.second);
    return parts;
}

}  // namespace

std::string RegReadString(platform::SettingsStore& root, const std::string& path,
                          const std::string& defaultValue) {
    auto [key, name] = Split(path);
    auto v = root.ReadString(key, name);
    return v ? *v : defaultValue;
}

int RegWriteString(platform::SettingsStore& root, const std::string& path, const std::string& text) {
    auto [key, name] = Split(path);
    return root.WriteString(key, name, text) ? 1 : 0;
}

int RegWriteExpandString(platform::SettingsStore& root, const std::string& path,
                         const std::string& text) {
    auto [key, name] = Split(path);
    return root.WriteExpandString(key, name, text) ? 1 : 0;
}

int RegReadInt(platform::SettingsStore& root, const std::string& path, int defaultValue) {
    auto [key, name] = Split(path);
    auto v = root.ReadDword(key, name);
    // The cast undoes the one in RegWriteInt, so 0xffffffff comes back as -1.
    return v ? static_cast<int>(*v) : defaultValue;
}

int RegWriteInt(platform::SettingsStore& root, const std::string& path, int value) {
    auto [key, name] = Split(path);
    return root.WriteDword(key, name, static_cast<std::uint32_t>(value)) ? 1 : 0;
}

int RegDeleteTree(platform::SettingsStore& root, const std::string& key) {
    return root.DeleteTree(key) ? 1 : 0;
}
