/*
 * Loads, saves, parses and writes the HTTP settings through one table of value names and members.
 */
#include "settings/http_settings.h"

#include "settings/value_table.h"

namespace {

using G = HttpSettings;

// The section is plain "Settings", which the limit and monitor groups also use, so a new name here
// must not match one of theirs.
constexpr GroupValue<G> kValues[] = {
    NumberValue("HttpTimeout", &G::HttpTimeout),
    NumberValue("UserAgent", &G::UserAgent),
    TextValue("UserAgentStr", &G::UserAgentStr),
    TextValue("CaFile", &G::CaFile),
    TextValue("CaFolder", &G::CaFolder),
    NumberValue("VerifyDigest", &G::VerifyDigest),
    NumberValue("KeepAlive", &G::KeepAlive),
};

}  // namespace

void HttpSettings::Load() { LoadValues<G>(kSection, kValues, *this); }
bool HttpSettings::Save() const { return SaveValues<G>(kSection, kValues, *this); }
bool HttpSettings::ParseValue(std::string_view name, std::string_view value) {
    return ParseGroupValue<G>(kValues, *this, name, value);
}
void HttpSettings::WriteValues(std::string& out) const { WriteGroupValues<G>(kValues, *this, out); }
