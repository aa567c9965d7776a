#pragma once
// Registry-style accessors over a settings store. A path is the key path, a
// "\" and the value name in one text: "AppEvents\\Schemes\\Apps\\Halvo\\HalvoDlEnd\\.current\\"
// names the default value of the key ".current" (a path ending in "\").

#include <string>

#include "platform/settings_store.h"

// The current user's settings store (registry.reg in the config folder).
inline platform::SettingsStore& HkeyCurrentUser() { return platform::SettingsStore::User(); }

// Splits path into key and value name at its last "\" (no "\": empty key).
void SplitRegistryPath(const std::string& path, std::string& key, std::string& name);

// The text value, or defaultValue when the key or value cannot be read (or is a
// number). Expandable text comes back with its references expanded (up to 1024 characters).
std::string RegReadString(platform::SettingsStore& root, const std::string& path,
                          const std::string& defaultValue);
// Writes text as a plain text value, creating the key and its parents. 1, or 0 on failure.
int RegWriteString(platform::SettingsStore& root, const std::string& path, const std::string& text);
// Writes text as an expandable text value. 1, or 0 on failure.
int RegWriteExpandString(platform::SettingsStore& root, const std::string& path,
                         const std::string& text);
// The 4-byte number, or defaultValue when it cannot be read (or is text).
int RegReadInt(platform::SettingsStore& root, const std::string& path, int defaultValue);
// Writes value as a 4-byte number. 1, or 0 on failure.
int RegWriteInt(platform::SettingsStore& root, const std::string& path, int value);
// Deletes key with all keys below it: 1, or 0 when the key does not exist.
int RegDeleteTree(platform::SettingsStore& root, const std::string& key);
