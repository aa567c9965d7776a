/*
 * Moves the general download settings between the record, the settings store and queue text. The
 * four methods share one table of names and members, so both forms use the same names. A new
 * member must be added to the table too, or loading leaves it unset and saving omits it.
 */
#include "settings/general_settings.h"

#include "settings/value_table.h"

namespace {

using G = GeneralSettings;

// In the order of the text form.
constexpr GroupValue<G> kValues[] = {
    NumberValue("DeleteAfterDownload", &G::DeleteAfterDownload),
    NumberValue("HideFiles", &G::HideFiles),
    NumberValue("TryCount", &G::TryCount),
    NumberValue("TryDelay", &G::TryDelay),
    NumberValue("AutoRestart", &G::AutoRestart),
    NumberValue("AutoStart", &G::AutoStart),
    NumberValue("NoOverWrite", &G::NoOverWrite),
    NumberValue("BlockSize", &G::BlockSize),
    NumberValue("SetTime", &G::SetTime),
    NumberValue("Connections", &G::Connections),
    NumberValue("MinPieceSize", &G::MinPieceSize),
};

}  // namespace

void GeneralSettings::Load() { LoadValues<G>(kSection, kValues, *this); }
bool GeneralSettings::Save() const { return SaveValues<G>(kSection, kValues, *this); }
// Store access above passes kSection; queue text works from the value names alone.
bool GeneralSettings::ParseValue(std::string_view name, std::string_view value) {
    return ParseGroupValue<G>(kValues, *this, name, value);
}
void GeneralSettings::WriteValues(std::string& out) const { WriteGroupValues<G>(kValues, *this, out); }
