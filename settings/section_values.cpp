/*
 * Turns a section name and a value name into single reads from the user's settings store, and
 * gathers writes in a SectionWriter until Commit hands them over together. Passwords go through
 * UnprotectSecret on the way in and ProtectSecret on the way out, so callers deal in plain text. A
 * password that cannot be opened or protected is reported as a platform notice.
 */
#include "settings/section_values.h"

#include <optional>

#include "platform/diagnostics.h"
#include "platform/profile.h"
#include "settings/secret.h"

namespace {

std::optional<platform::StoreValue> Read(const std::string& section, const std::string& name) {
    return platform::SettingsStore::User().Read(SectionKey(section), name);
}

}  // namespace

std::string SectionKey(const std::string& section) {
    return std::string(platform::kAppRootKey) + "\\" + section;
}

int ReadIntValue(const std::string& section, const std::string& name, int defaultValue) {
    const auto v = Read(section, name);
    if (!v || v->type != platform::ValueType::Dword) return defaultValue;
    // AddInt stores -1 as 4294967295, and this cast turns it back into -1.
    return static_cast<int>(v->number);
}

std::string ReadTextValue(const std::string& section, const std::string& name,
                          const std::string& defaultValue) {
    return platform::SettingsStore::User().ReadString(SectionKey(section), name).value_or(defaultValue);
}

std::string ReadSecretValue(const std::string& section, const std::string& name,
                            const std::string& defaultValue) {
    const auto stored = platform::SettingsStore::User().ReadString(SectionKey(section), name);
    if (!stored) return defaultValue;
    if (std::optional<std::string> plain = UnprotectSecret(*stored)) return *plain;
    platform::PlatformNotice("The stored password " + section + "\\" + name +
                             " cannot be opened with this user's key; it is taken as empty");
    return std::string();
}

void SectionWriter::AddInt(const std::string& name, int value) {
    values_.emplace_back(name, platform::StoreValue::Number(static_cast<std::uint32_t>(value)));
}

void SectionWriter::AddText(const std::string& name, const std::string& text) {
    values_.emplace_back(name, platform::StoreValue::Text(text));
}

void SectionWriter::AddSecret(const std::string& name, const std::string& plain) {
    if (std::optional<std::string> stored = ProtectSecret(plain)) {
        AddText(name, *stored);
        return;
    }
    // Remembered for Commit, which then answers false even when the other values were written.
    complete_ = false;
    platform::PlatformNotice("The password " + section_ + "\\" + name +
                             " is not saved: no key to protect it in " + SecretKeyPath());
}

bool SectionWriter::Commit() {
    // With nothing collected the store is left alone and that counts as written; if a password was
    // left out, complete_ still makes the answer false.
    const bool written =
        values_.empty() || platform::SettingsStore::User().WriteValues(SectionKey(section_), values_);
    values_.clear();
    return written && complete_;
}
