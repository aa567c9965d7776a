#pragma once
// A settings group described as a table of its values, so that reading,
// writing and the text form of every group share one loop each.

#include <span>
#include <string>
#include <string_view>

#include "settings/section_values.h"
#include "settings/value_text.h"
#include "text/text.h"

template <class G>
struct GroupValue {
    const char* name;
    int G::*number = nullptr;            // integer and flag values
    std::string G::*text = nullptr;      // text values
    bool secret = false;                 // a password, protected in the store
    bool inText = true;                  // carried by the queue text form
    std::string G::*defaultFrom = nullptr;  // default: this value, read before
};

template <class G>
constexpr GroupValue<G> NumberValue(const char* name, int G::*field) {
    return {name, field, nullptr, false, true, nullptr};
}
template <class G>
constexpr GroupValue<G> TextValue(const char* name, std::string G::*field,
                                  std::string G::*defaultFrom = nullptr) {
    return {name, nullptr, field, false, true, defaultFrom};
}
template <class G>
constexpr GroupValue<G> SecretValue(const char* name, std::string G::*field,
                                    std::string G::*defaultFrom = nullptr) {
    return {name, nullptr, field, true, true, defaultFrom};
}
// A value of the store that the text form leaves out.
template <class G>
constexpr GroupValue<G> StoreOnly(GroupValue<G> value) {
    value.inText = false;
    return value;
}

// Reads the values in table order; a missing one gets the group's default.
template <class G>
void LoadValues(const std::string& section, std::span<const GroupValue<G>> values, G& group) {
    const G defaults{};
    for (const GroupValue<G>& v : values) {
        if (v.number) {
            group.*v.number = ReadIntValue(section, v.name, defaults.*v.number);
            continue;
        }
        const std::string& fallback = v.defaultFrom ? group.*v.defaultFrom : defaults.*v.text;
        std::string value = v.secret ? ReadSecretValue(section, v.name, fallback)
                                     : ReadTextValue(section, v.name, fallback);
        group.*v.text = std::move(value);
    }
}

// Writes every value in one go; false when any could not be written.
template <class G>
bool SaveValues(const std::string& section, std::span<const GroupValue<G>> values, const G& group) {
    SectionWriter writer(section);
    for (const GroupValue<G>& v : values) {
        if (v.number)
            writer.AddInt(v.name, group.*v.number);
        else if (v.secret)
            writer.AddSecret(v.name, group.*v.text);
        else
            writer.AddText(v.name, group.*v.text);
    }
    return writer.Commit();
}

template <class G>
bool ParseGroupValue(std::span<const GroupValue<G>> values, G& group, std::string_view name,
                     std::string_view valueText) {
    for (const GroupValue<G>& v : values) {
        if (!v.inText || !EqualsNoCase(name, v.name)) continue;
        if (v.number)
            group.*v.number = ParseIntValue(valueText);
        else
            group.*v.text = std::string(valueText);
        return true;
    }
    return false;
}

template <class G>
void WriteGroupValues(std::span<const GroupValue<G>> values, const G& group, std::string& out) {
    for (const GroupValue<G>& v : values) {
        if (!v.inText) continue;
        if (v.number)
            WriteIntLine(out, v.name, group.*v.number);
        else
            WriteTextLine(out, v.name, group.*v.text);
    }
}
