#pragma once
// The application profile: values below the program's own root key
// "Software\Korvel\Halvo" of the user's settings store, addressed by section
// ("Settings\General", "Debug", ...) and value name.

#include <string>

#include "platform/settings_store.h"

namespace platform {

inline constexpr const char* kAppRootKey = "Software\\Korvel\\Halvo";

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue);
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
bool WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value);

// Profile changes made while it lives are written in one rewrite of the store
// (saving a settings group writes many values).
class ProfileBatch {
public:
    ProfileBatch();
    bool Commit() { return batch_.Commit(); }

private:
    SettingsStore::Batch batch_;
};

}  // namespace platform
