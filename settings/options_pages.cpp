#include "settings/options_pages.h"

namespace {

using K = ControlKind;

NumberRange Range(long long min, long long max, bool isUnsigned = false) { return {true, min, max, isUnsigned}; }

// Shorthands for the rows: c(olumn), l(ine), g(roup).
OptionControl Ctl(int id, K kind, int line, int group = 0, int column = 0) {
    OptionControl c;
    c.id = id;
    c.kind = kind;
    c.line = line;
    c.group = group;
    c.column = column;
    return c;
}
OptionControl Num(int id, int line, NumberRange range = {}, int group = 0, int column = 0) {
    OptionControl c = Ctl(id, K::Number, line, group, column);
    c.range = range;
    return c;
}
OptionControl Choice(std::vector<int> buttons, int line, int group, int column = 0) {
    OptionControl c = Ctl(buttons.front(), K::Choice, line, group, column);
    c.buttons = std::move(buttons);
    return c;
}
OptionControl Hidden(OptionControl c) {
    c.hidden = true;
    return c;
}

template <class G>
PageRow<G> Bind(OptionControl c, int G::*number) {
    return {std::move(c), number, nullptr};
}
template <class G>
PageRow<G> Bind(OptionControl c, std::string G::*text) {
    return {std::move(c), nullptr, text};
}
template <class G>
PageRow<G> Plain(OptionControl c) {
    return {std::move(c), nullptr, nullptr};
}

using Gen = GeneralSettings;
using Prx = ProxySettings;
using Url = UrlSettings;
using Ftp = FtpSettings;
using Prg = ProgramSettings;
using Col = ColumnSettings;
using Lim = LimitSettings;
using Htp = HttpSettings;
using Mon = MonitorSettings;
using Trc = TraceSettings;

// ExitNoDataTime: the page's unsigned check would let a negative number
// through, which the tick compares as signed and so fires at once. Only
// what the tick sees as seconds is accepted.
constexpr long long kSignedMax = 2147483647;

// One Columns page row: the check box of the column and its width field.
void ColumnRow(std::vector<PageRow<Col>>& rows, int checkId, int Col::*shown, int widthId, int Col::*width,
               int line) {
    rows.push_back(Bind<Col>(Ctl(checkId, K::Check, line), shown));
    rows.push_back(Bind<Col>(Num(widthId, line), width));
}

TOptionsPage<Col> MakeColumnsPage() {
    std::vector<PageRow<Col>> rows;
    ColumnRow(rows, 1048, &Col::FileName, 1041, &Col::WFileName, 1);
    ColumnRow(rows, 1049, &Col::FileSize, 1055, &Col::WFileSize, 2);
    ColumnRow(rows, 1044, &Col::LocalFileSize, 1056, &Col::WLocalFileSize, 3);
    ColumnRow(rows, 1046, &Col::Percent, 1057, &Col::WPercent, 4);
    ColumnRow(rows, 1050, &Col::Elapsed, 1058, &Col::WElapsed, 5);
    ColumnRow(rows, 1047, &Col::Left, 1059, &Col::WLeft, 6);
    ColumnRow(rows, 1051, &Col::Speed, 1060, &Col::WSpeed, 7);
    ColumnRow(rows, 1052, &Col::Pause, 1061, &Col::WPause, 8);
    ColumnRow(rows, 1053, &Col::Try, 1062, &Col::WTry, 9);
    ColumnRow(rows, 1054, &Col::URL, 1063, &Col::WURL, 10);
    ColumnRow(rows, 1064, &Col::Info, 1065, &Col::WInfo, 11);
    rows.push_back(Bind<Col>(Choice({1087, 1088, 1089}, 12, 3001, 1), &Col::NumberFormat));
    rows.push_back(Bind<Col>(Choice({1090, 1091}, 12, 3002, 2), &Col::TimeFormat));
    rows.push_back(Plain<Col>(Ctl(kIdResetColumns, K::Button, 13)));
    return TOptionsPage<Col>(kDialogColumns, rows);
}

}  // namespace

OptionsPages::OptionsPages()
    : program(kDialogProgram,
              {
                  Bind<Prg>(Ctl(1080, K::Check, 1), &Prg::ExitNoActive),
                  Bind<Prg>(Num(1083, 1, Range(10, 600000000, true)), &Prg::ExitNoActiveTime),
                  Plain<Prg>(Ctl(3001, K::Label, 1)),
                  Bind<Prg>(Ctl(1081, K::Check, 2), &Prg::ExitNoData),
                  Bind<Prg>(Num(1082, 2, Range(10, kSignedMax)), &Prg::ExitNoDataTime),
                  Plain<Prg>(Ctl(3002, K::Label, 2)),
                  Bind<Prg>(Ctl(1034, K::Check, 3), &Prg::AutoSave),
                  Bind<Prg>(Num(1000, 3), &Prg::AutoSaveInterval),
                  Plain<Prg>(Ctl(3003, K::Label, 3)),
                  Bind<Prg>(Ctl(1100, K::Check, 4), &Prg::CloseAsMinimize),
                  Bind<Prg>(Ctl(1102, K::Check, 5), &Prg::OneInstance),
                  Bind<Prg>(Ctl(1101, K::Check, 6), &Prg::UpdateDescription),
                  Bind<Prg>(Ctl(1044, K::Check, 7), &Prg::DisableSounds),
                  Plain<Prg>(Ctl(kIdSetupSounds, K::Button, 7)),
              }),
      monitor(kDialogMonitor,
              {
                  Bind<Mon>(Ctl(1033, K::Check, 1), &Mon::MonitorClipboard),
                  Plain<Mon>(Ctl(3001, K::Label, 2)),
                  Bind<Mon>(Ctl(1002, K::Text, 2), &Mon::IgnoreExt),
                  Bind<Mon>(Ctl(1098, K::Check, 3), &Mon::PasteConfirm),
              }),
      limits(kDialogLimits,
             {
                 Plain<Lim>(Ctl(3001, K::Label, 1)),
                 Bind<Lim>(Num(1041, 1), &Lim::MaxActive),
                 Plain<Lim>(Ctl(3003, K::Label, 2, 3002)),
                 Plain<Lim>(Ctl(3004, K::Fixed, 2, 3002)),
                 Plain<Lim>(Ctl(3005, K::Label, 3, 3002)),
                 Bind<Lim>(Num(1076, 3, Range(1, kSignedMax), 3002), &Lim::LimitCooperative),
                 Plain<Lim>(Ctl(3006, K::Label, 3, 3002)),
                 Plain<Lim>(Ctl(3007, K::Label, 4, 3002)),
                 Bind<Lim>(Num(1077, 4, Range(0, 100000), 3002), &Lim::LimitSuspend),
                 Plain<Lim>(Ctl(3008, K::Label, 4, 3002)),
             }),
      log(kDialogLog,
          {
              Plain<LogSettings>(Ctl(3001, K::Label, 1)),
              Bind<LogSettings>(Num(1086, 1, Range(100, kSignedMax)), &LogSettings::MaxLogLines),
          }),
      trace(kDialogLog,
            {
                Bind<Trc>(Ctl(1201, K::Check, 1, 3101), &Trc::Level1),
                Bind<Trc>(Ctl(1202, K::Check, 2, 3101), &Trc::Level2),
                Bind<Trc>(Ctl(1208, K::Check, 3, 3101), &Trc::Level8),
                Bind<Trc>(Ctl(1209, K::Check, 4, 3101), &Trc::Level9),
                Plain<Trc>(Ctl(3102, K::Label, 5, 3101)),
                Bind<Trc>(Ctl(1210, K::Text, 5, 3101), &Trc::LogFileName),
                Plain<Trc>(Ctl(3103, K::Label, 6, 3101)),
                Bind<Trc>(Num(1211, 6, Range(0, 86400), 3101), &Trc::MarkInterval),
                Plain<Trc>(Ctl(3104, K::Label, 6, 3101)),
                Plain<Trc>(Ctl(3105, K::Fixed, 7, 3101)),
            }),
      url(kDialogUrl,
          {
              Plain<Url>(Hidden(Ctl(1103, K::Label, 1))),
              Bind<Url>(Hidden(Ctl(1000, K::Text, 1)), &Url::Url),
              Plain<Url>(Hidden(Ctl(1105, K::Label, 2))),
              Bind<Url>(Hidden(Ctl(1085, K::Text, 2)), &Url::Info),
              Plain<Url>(Ctl(3001, K::Label, 3)),
              Bind<Url>(Ctl(1004, K::Text, 4), &Url::StoreIn),
              Plain<Url>(Ctl(kIdBrowseFolder, K::Button, 4)),
              Plain<Url>(Hidden(Ctl(1104, K::Label, 5))),
              Bind<Url>(Hidden(Ctl(1112, K::Text, 5)), &Url::SaveAs),
              Bind<Url>(Ctl(1088, K::Check, 6), &Url::Login),
              Plain<Url>(Ctl(3002, K::Label, 7)),
              Bind<Url>(Ctl(1001, K::Text, 7), &Url::UserName),
              Plain<Url>(Ctl(3003, K::Label, 8)),
              Bind<Url>(Ctl(1002, K::Masked, 8), &Url::Password),
              Bind<Url>(Ctl(1113, K::Check, 9), &Url::Advanced),
          }),
      general(kDialogGeneral,
              {
                  Bind<Gen>(Ctl(1019, K::Check, 1), &Gen::AutoStart),
                  Bind<Gen>(Ctl(1010, K::Check, 2), &Gen::AutoRestart),
                  Bind<Gen>(Num(1011, 2, Range(0, 999)), &Gen::TryCount),
                  Plain<Gen>(Ctl(3001, K::Label, 2)),
                  Plain<Gen>(Ctl(3002, K::Label, 3)),
                  Bind<Gen>(Num(1001, 3), &Gen::TryDelay),
                  Plain<Gen>(Ctl(3003, K::Label, 3)),
                  Bind<Gen>(Ctl(1079, K::Check, 4), &Gen::NoOverWrite),
                  Bind<Gen>(Ctl(1033, K::Check, 5), &Gen::SetTime),
                  Bind<Gen>(Ctl(1034, K::Check, 6), &Gen::HideFiles),
                  Bind<Gen>(Ctl(1012, K::Check, 7), &Gen::DeleteAfterDownload),
                  Plain<Gen>(Ctl(3004, K::Label, 8)),
                  Bind<Gen>(Num(1078, 8, Range(GeneralSettings::kMinBlockSize, GeneralSettings::kMaxBlockSize, true)),
                            &Gen::BlockSize),
              }),
      proxy(kDialogProxy,
            {
                Bind<Prx>(Ctl(1033, K::Check, 1, 0, 1), &Prx::UseHttpProxy),
                Bind<Prx>(Ctl(1032, K::Text, 2, 0, 1), &Prx::HttpProxyAddress),
                Plain<Prx>(Ctl(3002, K::Label, 3, 0, 1)),
                Bind<Prx>(Ctl(1090, K::Text, 3, 0, 1), &Prx::HttpUserName),
                Plain<Prx>(Ctl(3003, K::Label, 4, 0, 1)),
                Bind<Prx>(Ctl(1091, K::Masked, 4, 0, 1), &Prx::HttpPassword),
                Bind<Prx>(Ctl(1017, K::Check, 5, 0, 1), &Prx::ForceReload),
                Bind<Prx>(Ctl(1034, K::Check, 1, 0, 2), &Prx::UseFtpProxy),
                Bind<Prx>(Ctl(1031, K::Text, 2, 0, 2), &Prx::FtpProxyAddress),
                Plain<Prx>(Ctl(3004, K::Label, 3, 0, 2)),
                Bind<Prx>(Ctl(1092, K::Text, 3, 0, 2), &Prx::FtpUserName),
                Plain<Prx>(Ctl(3005, K::Label, 4, 0, 2)),
                Bind<Prx>(Ctl(1093, K::Masked, 4, 0, 2), &Prx::FtpPassword),
                Bind<Prx>(Choice({1021, 1022}, 5, 3006, 2), &Prx::FtpProxyType),
                Plain<Prx>(Ctl(3007, K::Label, 6)),
                Bind<Prx>(Num(1011, 6, Range(0, 10000)), &Prx::Rollback),
                Plain<Prx>(Ctl(3008, K::Label, 6)),
                Bind<Prx>(Ctl(1013, K::Check, 7), &Prx::SmartRollback),
                Plain<Prx>(Ctl(3009, K::Label, 8)),
                Bind<Prx>(Ctl(1035, K::Text, 9), &Prx::ProxyError),
            }),
      ftp(kDialogFtp,
          {
              Plain<Ftp>(Ctl(3001, K::Label, 1)),
              Bind<Ftp>(Num(1037, 1, Range(10, 10000)), &Ftp::FtpTimeOut),
              Plain<Ftp>(Ctl(3002, K::Label, 1)),
              Bind<Ftp>(Ctl(1043, K::Check, 2), &Ftp::AsciiMode),
              Bind<Ftp>(Ctl(1034, K::Check, 3), &Ftp::PasvMode),
              Bind<Ftp>(Ctl(1033, K::Check, 4), &Ftp::NotSendQuit),
              Plain<Ftp>(Ctl(3004, K::Label, 5)),
              Bind<Ftp>(Ctl(1039, K::Text, 5), &Ftp::AnonymousPassword),
              Bind<Ftp>(Ctl(1014, K::Check, 6, 3003), &Ftp::IncludeSubdirs),
              Bind<Ftp>(Ctl(1016, K::Check, 7, 3003), &Ftp::CreateDirs),
          }),
      http(kDialogHttp,
           {
               Plain<Htp>(Ctl(3001, K::Label, 1)),
               Bind<Htp>(Num(1093, 1, Range(30, 1800)), &Htp::HttpTimeout),
               Plain<Htp>(Ctl(3002, K::Label, 1)),
               Bind<Htp>(Choice({1087, 1088, 1095, 1096, 1097, 1098, 1099}, 2, 3003), &Htp::UserAgent),
               Bind<Htp>(Ctl(1094, K::Text, 2, 3003), &Htp::UserAgentStr),
           }),
      columns(MakeColumnsPage()) {}

std::vector<std::vector<COptionsPage*>> OptionsPages::Tabs() {
    return {{&program}, {&monitor}, {&limits}, {&log, &trace}, {&url},
            {&general}, {&proxy},   {&ftp},    {&http},        {&columns}};
}

std::string FolderForChooser(const std::string& folder) {
    std::string shown = folder;
    while (shown.size() > 1 && (shown.back() == '/' || shown.back() == '\\')) shown.pop_back();
    return shown;
}
