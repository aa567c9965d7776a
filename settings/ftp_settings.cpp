/*
 * Moves the FTP settings to and from the store and the text form of queue files. One table of
 * names and members drives all four functions, so a new setting needs just a member and an entry.
 * StoreOnly marks the anonymous password as the exception that stays out of the text.
 */
#include "settings/ftp_settings.h"

#include "settings/value_table.h"

namespace {

using G = FtpSettings;

// In the order of the text form.
constexpr GroupValue<G> kValues[] = {
    NumberValue("FtpTimeOut", &G::FtpTimeOut),
    NumberValue("PasvMode", &G::PasvMode),
    NumberValue("AsciiMode", &G::AsciiMode),
    NumberValue("NotSendQuit", &G::NotSendQuit),
    NumberValue("IncludeSubdirs", &G::IncludeSubdirs),
    NumberValue("CreateDirs", &G::CreateDirs),
    StoreOnly(TextValue("AnonymousPassword", &G::AnonymousPassword)),
};

}  // namespace

void FtpSettings::Load() { LoadValues<G>(kSection, kValues, *this); }
bool FtpSettings::Save() const { return SaveValues<G>(kSection, kValues, *this); }
// The names are matched against the same table that WriteValues uses.
bool FtpSettings::ParseValue(std::string_view name, std::string_view value) {
    return ParseGroupValue<G>(kValues, *this, name, value);
}
void FtpSettings::WriteValues(std::string& out) const { WriteGroupValues<G>(kValues, *this, out); }
