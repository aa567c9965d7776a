/*
 * Maps a section and entry to a key below the program's root key and a value name, then reads or
 * writes through SettingsStore::User(), looked up anew on each call. Integers travel as 32-bit
 * numbers: -1 is stored as 0xffffffff and reads back as -1.
 */
#include "platform/profile.h"

#include "platform/settings_store.h"

namespace platform {
namespace {

// The section's key; an empty section is the root key itself.
std::string SectionKey(const std::string& section) {
    if (section.empty()) return kAppRootKey;
    return std::string(kAppRootKey) + "\\" + section;
}

}  // namespace

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
    auto v = SettingsStore::User().ReadDword(SectionKey(section), entry);
    return v ? static_cast<int>(*v) : defaultValue;
}

std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue) {
    auto v = SettingsStore::User().Read(SectionKey(section), entry);
    // Expandable text is returned as stored, its references not expanded; a number counts as
    // missing.
    if (!v || v->type == ValueType::Dword) return defaultValue;
    return v->text;
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value) {
    return SettingsStore::User().WriteDword(SectionKey(section), entry, static_cast<std::uint32_t>(value));
}

bool WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value) {
    return SettingsStore::User().WriteString(SectionKey(section), entry, value);
}

ProfileBatch::ProfileBatch() : batch_(SettingsStore::User()) {}

}  // namespace platform
