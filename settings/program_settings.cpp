/*
 * Ties each program setting to its name in the store through one table, which Load and Save both
 * walk with the shared loops.
 */
#include "settings/program_settings.h"

#include "settings/value_table.h"

namespace {

using G = ProgramSettings;

// A renamed entry no longer finds its stored value and falls back to the member's default, such as
// 600 for ExitNoActiveTime.
constexpr GroupValue<G> kValues[] = {
    NumberValue("DisableSounds", &G::DisableSounds),
    NumberValue("ExitNoActive", &G::ExitNoActive),
    NumberValue("ExitNoActiveTime", &G::ExitNoActiveTime),
    NumberValue("ExitNoData", &G::ExitNoData),
    NumberValue("ExitNoDataTime", &G::ExitNoDataTime),
    NumberValue("AutoSave", &G::AutoSave),
    NumberValue("AutoSaveInterval", &G::AutoSaveInterval),
    NumberValue("CloseAsMinimize", &G::CloseAsMinimize),
    NumberValue("OneInstance", &G::OneInstance),
    NumberValue("UpdateDescription", &G::UpdateDescription),
    NumberValue("DesktopNotices", &G::DesktopNotices),
};

}  // namespace

void ProgramSettings::Load() { LoadValues<G>(kSection, kValues, *this); }
bool ProgramSettings::Save() const { return SaveValues<G>(kSection, kValues, *this); }
