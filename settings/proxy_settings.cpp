/*
 * Reads and writes the proxy group through two tables over the same thirteen members. Load uses
 * kLoadOrder, whose FTP credentials name an HTTP member to fall back on; Save and the text form
 * use kTextOrder, which has no fallbacks. A new value must go into both tables, or it would be
 * saved and not read back, or the reverse.
 */
#include "settings/proxy_settings.h"

#include "settings/value_table.h"

namespace {

using G = ProxySettings;

// Reading order: the FTP credentials default to the HTTP ones read before
// them, so a store with only HTTP proxy credentials uses them for FTP too.
constexpr GroupValue<G> kLoadOrder[] = {
    TextValue("ProxyError", &G::ProxyError),
    NumberValue("ForceReload", &G::ForceReload),
    NumberValue("SmartRollback", &G::SmartRollback),
    NumberValue("Rollback", &G::Rollback),
    TextValue("FtpProxyAddress", &G::FtpProxyAddress),
    TextValue("HttpProxyAddress", &G::HttpProxyAddress),
    SecretValue("HttpPassword", &G::HttpPassword),
    TextValue("HttpUserName", &G::HttpUserName),
    NumberValue("UseFtpProxy", &G::UseFtpProxy),
    NumberValue("UseHttpProxy", &G::UseHttpProxy),
    SecretValue("FtpPassword", &G::FtpPassword, &G::HttpPassword),
    TextValue("FtpUserName", &G::FtpUserName, &G::HttpUserName),
    NumberValue("FtpProxyType", &G::FtpProxyType),
};

// In the order of the text form.
constexpr GroupValue<G> kTextOrder[] = {
    NumberValue("UseFtpProxy", &G::UseFtpProxy),
    TextValue("FtpProxyAddress", &G::FtpProxyAddress),
    SecretValue("FtpPassword", &G::FtpPassword),
    TextValue("FtpUserName", &G::FtpUserName),
    NumberValue("FtpProxyType", &G::FtpProxyType),
    NumberValue("UseHttpProxy", &G::UseHttpProxy),
    TextValue("HttpProxyAddress", &G::HttpProxyAddress),
    SecretValue("HttpPassword", &G::HttpPassword),
    TextValue("HttpUserName", &G::HttpUserName),
    NumberValue("ForceReload", &G::ForceReload),
    NumberValue("Rollback", &G::Rollback),
    NumberValue("SmartRollback", &G::SmartRollback),
    TextValue("ProxyError", &G::ProxyError),
};

}  // namespace

// With HttpUserName stored as "u1" and no FtpUserName, both members end up as "u1"; reading the
// FTP row first would copy the HTTP value from before the load.
void ProxySettings::Load() { LoadValues<G>(kSection, kLoadOrder, *this); }
bool ProxySettings::Save() const { return SaveValues<G>(kSection, kTextOrder, *this); }
// Shares kTextOrder with WriteValues, so both sides of the text form know the same names.
bool ProxySettings::ParseValue(std::string_view name, std::string_view value) {
    return ParseGroupValue<G>(kTextOrder, *this, name, value);
}
void ProxySettings::WriteValues(std::string& out) const { WriteGroupValues<G>(kTextOrder, *this, out); }
