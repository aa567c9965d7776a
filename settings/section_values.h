#pragma once
// Single values of a settings section ("Settings\General" ...) below the
// program's root key in the user's settings store.

#include <string>
#include <utility>
#include <vector>

#include "platform/settings_store.h"

// Full store key of section.
std::string SectionKey(const std::string& section);

// A missing value (or one of another type) gives defaultValue.
int ReadIntValue(const std::string& section, const std::string& name, int defaultValue);
std::string ReadTextValue(const std::string& section, const std::string& name,
                          const std::string& defaultValue);
// A password: protected or plain in the store, plain in the result. A value
// that is there but cannot be opened gives the empty text, never its sealed form.
std::string ReadSecretValue(const std::string& section, const std::string& name,
                            const std::string& defaultValue);

// Collects the values of one section and writes them in one rewrite of the store.
class SectionWriter {
public:
    explicit SectionWriter(std::string section) : section_(std::move(section)) {}
    void AddInt(const std::string& name, int value);
    void AddText(const std::string& name, const std::string& text);
    // The protected form; when it cannot be made the value is left out (a
    // password is never stored in clear) and Commit answers false.
    void AddSecret(const std::string& name, const std::string& plain);
    bool Commit();

private:
    std::string section_;
    std::vector<std::pair<std::string, platform::StoreValue>> values_;
    bool complete_ = true;
};
