/*
 * Describes the five program-wide option pages as constant tables. Each row pairs a control, built
 * with the fielddefs shorthands, with the int or string member it edits, and the constructors at
 * the end pass a page's table and dialog number to CGroupPage. Row order is behaviour: range
 * checks run and controls of one line are laid out in table order. The Log page spans two settings
 * groups, so it edits a LogPageValues, gathered by Fill and spread again by Store.
 */
#include "settings/options_pages.h"

#include "settings/field_shorthands.h"

namespace {

using namespace fielddefs;

// The largest 32-bit signed number, used as the upper bound where only the lower one matters.
constexpr std::int64_t kSignedMax = 2147483647;

// ---- Program (150)
using Pg = ProgramSettings;
// The unsigned range on 1083 also refuses negatives: -1 compares as 4294967295, far above
// 600000000. A button row names no member, as it holds no value.
const FieldBinding<Pg> kProgram[] = {
    {Check(1080), &Pg::ExitNoActive},
    {Ranged(Field(FieldKind::Number, 1083, 0, U(1083), FieldPlace::SameRow), 10, 600000000, true),
     &Pg::ExitNoActiveTime},
    {Check(1081), &Pg::ExitNoData},
    // The page's unsigned check would let a negative number through, which the
    // tick compares as signed and so fires at once: only what the tick reads
    // as seconds is accepted.
    {Ranged(Field(FieldKind::Number, 1082, 0, U(1082), FieldPlace::SameRow), 10, kSignedMax), &Pg::ExitNoDataTime},
    {Check(1034), &Pg::AutoSave},
    {Field(FieldKind::Number, 1000, 0, U(1000), FieldPlace::SameRow), &Pg::AutoSaveInterval},
    {Check(1100), &Pg::CloseAsMinimize},
    {Check(1102), &Pg::OneInstance},
    {Check(1101), &Pg::UpdateDescription},
    {Check(1044), &Pg::DisableSounds},
    {Field(FieldKind::Button, optionspage::kSetupSounds, 0, 0, FieldPlace::SameRow)},
    {Check(1116), &Pg::DesktopNotices},
};

// ---- Clipboard monitor (174)
using Mo = MonitorSettings;
// The int member comes before the string member in a row, so a text field must pass nullptr first.
const FieldBinding<Mo> kMonitor[] = {
    {Check(1033), &Mo::MonitorClipboard},
    {Field(FieldKind::Text, 1002, L(1002)), nullptr, &Mo::IgnoreExt},
    {Check(1098), &Mo::PasteConfirm},
};

// ---- Limits (172)
using Li = LimitSettings;
// 0 is accepted for LimitSuspend but refused for LimitCooperative, whose range starts at 1.
const FieldBinding<Li> kLimits[] = {
    {Field(FieldKind::Number, 1041, L(1041)), &Li::MaxActive},
    {In(Field(FieldKind::Static, 3003, L(3003), U(3003)), 3002)},
    {In(Ranged(Field(FieldKind::Number, 1076, L(1076), U(1076)), 1, kSignedMax), 3002), &Li::LimitCooperative},
    {In(Ranged(Field(FieldKind::Number, 1077, L(1077), U(1077)), 0, 100000), 3002), &Li::LimitSuspend},
};

// ---- Log (166), with the trace switches
using Lo = LogPageValues;
// MarkInterval may be 0, meaning no time marks, and goes up to 86400 seconds, which is one day.
const FieldBinding<Lo> kLog[] = {
    {Ranged(Field(FieldKind::Number, 1086, L(1086)), 100, kSignedMax), &Lo::MaxLogLines},
    {In(Check(1201), 3101), &Lo::Level1},
    {In(Check(1202), 3101), &Lo::Level2},
    {In(Check(1208), 3101), &Lo::Level8},
    {In(Check(1209), 3101), &Lo::Level9},
    {In(Field(FieldKind::Text, 1210, L(1210)), 3101), nullptr, &Lo::LogFileName},
    {In(Ranged(Field(FieldKind::Number, 1211, L(1211), U(1211)), 0, 86400), 3101), &Lo::MarkInterval},
    {In(Field(FieldKind::Static, 3105, L(3105)), 3101)},
};

// ---- Columns (152): a check box and a width field per column, the formats, Reset
using Co = ColumnSettings;
FieldBinding<Co> Shown(unsigned control, int Co::*field) { return {Check(control), field}; }
// Has no label of its own and shares the row of the control before it, so it must directly follow
// its column's Shown entry.
FieldBinding<Co> Width(unsigned control, int Co::*field) {
    return {Field(FieldKind::Number, control, 0, 0, FieldPlace::SameRow), field};
}
// The position in this list is the stored value, so the order must match SizeFormat: 1087 gives 0
// (kSizePlain) and 1092 gives 3 (kSizeDecimal).
constexpr unsigned kNumberFormats[] = {1087, 1088, 1089, 1092, 1093};
constexpr unsigned kTimeFormats[] = {1090, 1091};
// Control numbers count per page: 1041 is a width here but MaxActive on the Limits page.
const FieldBinding<Co> kColumns[] = {
    Shown(1048, &Co::FileName),      Width(1041, &Co::WFileName),
    Shown(1049, &Co::FileSize),      Width(1055, &Co::WFileSize),
    Shown(1044, &Co::LocalFileSize), Width(1056, &Co::WLocalFileSize),
    Shown(1046, &Co::Percent),       Width(1057, &Co::WPercent),
    Shown(1050, &Co::Elapsed),       Width(1058, &Co::WElapsed),
    Shown(1047, &Co::Left),          Width(1059, &Co::WLeft),
    Shown(1051, &Co::Speed),         Width(1060, &Co::WSpeed),
    Shown(1052, &Co::Pause),         Width(1061, &Co::WPause),
    Shown(1053, &Co::Try),           Width(1062, &Co::WTry),
    Shown(1054, &Co::URL),           Width(1063, &Co::WURL),
    Shown(1064, &Co::Info),          Width(1065, &Co::WInfo),
    Shown(1066, &Co::Status),        Width(1067, &Co::WStatus),
    Shown(1068, &Co::Integrity),     Width(1069, &Co::WIntegrity),
    {Options(3001, kNumberFormats, 1), &Co::NumberFormat},
    {Options(3002, kTimeFormats, 2), &Co::TimeFormat},
    {Field(FieldKind::Button, optionspage::kReset)},
    {Field(FieldKind::Static, 3005, L(3005))},  // the widths are also dragged in the list
};

}  // namespace

void LogPageValues::Fill(const LogSettings& log, const TraceSettings& trace) {
    MaxLogLines = log.MaxLogLines;
    Level1 = trace.Level1;
    Level2 = trace.Level2;
    Level8 = trace.Level8;
    Level9 = trace.Level9;
    LogFileName = trace.LogFileName;
    MarkInterval = trace.MarkInterval;
}

// Writes only the members the page edits and leaves the rest of both records alone. A member added
// to the page needs a line here and in Fill, or its edit is lost.
void LogPageValues::Store(LogSettings& log, TraceSettings& trace) const {
    log.MaxLogLines = MaxLogLines;
    trace.Level1 = Level1;
    trace.Level2 = Level2;
    trace.Level8 = Level8;
    trace.Level9 = Level9;
    trace.LogFileName = LogFileName;
    trace.MarkInterval = MarkInterval;
}

COptionsQueue::COptionsQueue() : CGroupPage(res::kProgramPage, kProgram) {}
COptionsMonitor::COptionsMonitor() : CGroupPage(res::kMonitorPage, kMonitor) {}
COptionsLimits::COptionsLimits() : CGroupPage(res::kLimitsPage, kLimits) {}
COptionsLog::COptionsLog() : CGroupPage(res::kLogPage, kLog) {}
COptionsCol::COptionsCol() : CGroupPage(res::kColumnsPage, kColumns) {}
