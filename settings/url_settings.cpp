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
namespace {

// The values of the text form that are written only when set, so that queues
// and lists without them stay as they were.
struct OptionalText {
    const char* name;
    std::string UrlSettings::*member;
};
constexpr OptionalText kOptional[] = {
    {"Checksum", &G::Checksum}, {"Mirrors", &G::Mirrors}, {"Pieces", &G::Pieces}, {"Size", &G::Size}};

}  // namespace

bool UrlSettings::ParseValue(std::string_view name, std::string_view value) {
    for (const OptionalText& o : kOptional) {
        if (EqualsNoCase(name, o.name)) {
            this->*o.member = std::string(Trim(value));
            return true;
        }
    }
    return ParseGroupValue<G>(kValues, *this, name, value);
}
void UrlSettings::WriteValues(std::string& out) const {
    WriteGroupValues<G>(kValues, *this, out);
    for (const OptionalText& o : kOptional)
        if (!(this->*o.member).empty()) WriteTextLine(out, o.name, this->*o.member);
}
