/*
 * Ties three stored value names to the clipboard monitor's members, so that loading and saving
 * walk one table and cannot disagree on a name.
 */
#include "settings/monitor_settings.h"

#include "settings/value_table.h"

namespace {

using G = MonitorSettings;

constexpr GroupValue<G> kValues[] = {
    NumberValue("MonitorClipboard", &G::MonitorClipboard),
    NumberValue("PasteConfirm", &G::PasteConfirm),
    TextValue("IgnoreExt", &G::IgnoreExt),
};

}  // namespace

void MonitorSettings::Load() { LoadValues<G>(kSection, kValues, *this); }
bool MonitorSettings::Save() const { return SaveValues<G>(kSection, kValues, *this); }
