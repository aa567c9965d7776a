#include "settings/url_settings.h"

#include "settings/value_table.h"

namespace {

using G = UrlSettings;

// In the order of the text form (which leaves Url out).
constexpr GroupValue<G> kValues[] = {
    StoreOnly(TextValue("Url", &G::Url)),
    TextValue("Info", &G::Info),
    TextValue("StoreIn", &G::StoreIn),
    TextValue("SaveAs", &G::SaveAs),
    NumberValue("Advanced", &G::Advanced),
    NumberValue("Login", &G::Login),
    SecretValue("Password", &G::Password),
    TextValue("UserName", &G::UserName),
    // Written into the text form only when set (below).
    StoreOnly(TextValue("Checksum", &G::Checksum)),
};

}  // namespace

void UrlSettings::Load() { LoadValues<G>(kSection, kValues, *this); }
bool UrlSettings::Save() const { return SaveValues<G>(kSection, kValues, *this); }
bool UrlSettings::ParseValue(std::string_view name, std::string_view value) {
    if (EqualsNoCase(name, "Checksum")) {
        Checksum = std::string(Trim(value));
        return true;
    }
    return ParseGroupValue<G>(kValues, *this, name, value);
}
void UrlSettings::WriteValues(std::string& out) const {
    WriteGroupValues<G>(kValues, *this, out);
    // Written only when set: queues and lists without sums stay as they were.
    if (!Checksum.empty()) WriteTextLine(out, "Checksum", Checksum);
}
