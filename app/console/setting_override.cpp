/*
 * Sets one settings value by its name, which is how --set reaches the settings. Five groups parse
 * their own names; for the other five, tables here pair each accepted name with the member it
 * fills. ApplySetting asks the groups one after another and stops at the first that takes the
 * name, so the order matters wherever two groups share one. A false result means that none took
 * it, which the caller reports as an unknown name.
 */
#include "app/console/setting_override.h"

#include "settings/settings_groups.h"
#include "settings/value_table.h"

namespace {

// The groups without a text form of their own.
constexpr GroupValue<ProgramSettings> kProgram[] = {
    NumberValue("DisableSounds", &ProgramSettings::DisableSounds),
    NumberValue("ExitNoActive", &ProgramSettings::ExitNoActive),
    NumberValue("ExitNoActiveTime", &ProgramSettings::ExitNoActiveTime),
    NumberValue("ExitNoData", &ProgramSettings::ExitNoData),
    NumberValue("ExitNoDataTime", &ProgramSettings::ExitNoDataTime),
    NumberValue("AutoSave", &ProgramSettings::AutoSave),
    NumberValue("AutoSaveInterval", &ProgramSettings::AutoSaveInterval),
    NumberValue("CloseAsMinimize", &ProgramSettings::CloseAsMinimize),
    NumberValue("OneInstance", &ProgramSettings::OneInstance),
    NumberValue("UpdateDescription", &ProgramSettings::UpdateDescription),
};
// The --help text shows MaxActive as an example of --set, so renaming it here means changing that
// text too.
constexpr GroupValue<LimitSettings> kLimit[] = {
    NumberValue("MaxActive", &LimitSettings::MaxActive),
    NumberValue("LimitSuspend", &LimitSettings::LimitSuspend),
    NumberValue("LimitCooperative", &LimitSettings::LimitCooperative),
};
constexpr GroupValue<LogSettings> kLog[] = {
    NumberValue("MaxLogLines", &LogSettings::MaxLogLines),
};
// Numbers and text can share a table, since both helpers yield a GroupValue of the same group.
constexpr GroupValue<MonitorSettings> kMonitor[] = {
    NumberValue("MonitorClipboard", &MonitorSettings::MonitorClipboard),
    NumberValue("PasteConfirm", &MonitorSettings::PasteConfirm),
    TextValue("IgnoreExt", &MonitorSettings::IgnoreExt),
};
using C = ColumnSettings;
// Apart from the last two, the names come in pairs such as "Speed" and "WSpeed"; each is a
// separate value, and setting one leaves the other alone.
constexpr GroupValue<C> kColumns[] = {
    NumberValue("Elapsed", &C::Elapsed),       NumberValue("WElapsed", &C::WElapsed),
    NumberValue("FileName", &C::FileName),     NumberValue("WFileName", &C::WFileName),
    NumberValue("LocalFileSize", &C::LocalFileSize),
    NumberValue("WLocalFileSize", &C::WLocalFileSize),
    NumberValue("FileSize", &C::FileSize),     NumberValue("WFileSize", &C::WFileSize),
    NumberValue("Info", &C::Info),             NumberValue("WInfo", &C::WInfo),
    NumberValue("Left", &C::Left),             NumberValue("WLeft", &C::WLeft),
    NumberValue("Pause", &C::Pause),           NumberValue("WPause", &C::WPause),
    NumberValue("Percent", &C::Percent),       NumberValue("WPercent", &C::WPercent),
    NumberValue("Speed", &C::Speed),           NumberValue("WSpeed", &C::WSpeed),
    NumberValue("Try", &C::Try),               NumberValue("WTry", &C::WTry),
    NumberValue("URL", &C::URL),               NumberValue("WURL", &C::WURL),
    NumberValue("NumberFormat", &C::NumberFormat), NumberValue("TimeFormat", &C::TimeFormat),
};

}  // namespace

// Writes through the references in g, hence the const. For "MaxLogLines", once the five groups
// with their own ParseValue have declined, kProgram and kLimit hold no such name and kLog takes
// it; kMonitor and kColumns are not asked.
bool ApplySetting(const SettingsGroups& g, std::string_view name, std::string_view value) {
    // "Info" names both a download's text and a column flag: the download's
    // groups are asked first.
    return g.general.ParseValue(name, value) || g.url.ParseValue(name, value) ||
           g.ftp.ParseValue(name, value) || g.proxy.ParseValue(name, value) ||
           g.http.ParseValue(name, value) ||
           ParseGroupValue<ProgramSettings>(kProgram, g.program, name, value) ||
           ParseGroupValue<LimitSettings>(kLimit, g.limit, name, value) ||
           ParseGroupValue<LogSettings>(kLog, g.log, name, value) ||
           ParseGroupValue<MonitorSettings>(kMonitor, g.monitor, name, value) ||
           ParseGroupValue<ColumnSettings>(kColumns, g.columns, name, value);
}
