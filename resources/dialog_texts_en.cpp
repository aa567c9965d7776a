// The English texts of the dialogs: the caption (control 0) and each
// control's text by control number. Static texts without a number of their
// own have numbers from 3000 up. Data only, like the string table.

#include <iterator>

#include "resources/string_table.h"

namespace {

// One flat list of rows {dialog, control, text}, which under 138 also holds the log window's menu.
// A control number means something only together with its dialog: 1033 is the file date option in
// 107, the HTTP proxy in 144, the QUIT option in 148 and the clipboard monitor in 174. A new row
// goes where its pair of numbers sorts, not beside related text, so a caption leads its group. The
// numbers from 3000 up are this table's own: "&Delay" is 3002 here but LabelOf(1001), that is
// 11001, in dialogs_en.cpp.
constexpr DialogTextEntry kDialogs[] = {
    // Log record.
    {105, 0, "Log record"},
    {105, 2, "Close"},

    // Download.
    {107, 0, "Download"},
    {107, 1010, "Auro-&restart download after"},
    {107, 1012, "Delete from &queue after succesfull download"},
    {107, 1019, "&Auto-start download"},
    {107, 1033, "&Get file date and time from server"},
    {107, 1034, "Use &hidden atribute for partially downloaded files"},
    {107, 1079, "Do not restart from beginning if Halvo isn't working"},
    {107, 3001, "disconnections"},
    {107, 3002, "&Delay"},
    {107, 3003, "sec."},
    {107, 3004, "&Block size, b"},

    // Log window.
    {132, 0, "Log"},

    // Menu of the log window: the two menus (1, 3) and their commands.
    {138, 1, "&File"},
    {138, 2, "&Exit\tEsc"},
    {138, 3, "&Edit"},
    {138, 32796, "&Copy\tCtrl-Ins"},
    {138, 57633, "Clear &all"},
    {138, 57642, "Select A&ll\tCtrl-A"},

    // Proxy.
    {144, 0, "Proxy"},
    {144, 1013, "&Smart rollback"},
    {144, 1017, "F&orce reload"},
    {144, 1021, "H&TTP"},
    {144, 1022, "user@site (Win&Gate)"},
    {144, 1033, "Use &HTTP Proxy"},
    {144, 1034, "Use &FTP Proxy"},
    {144, 3002, "&Username"},
    {144, 3003, "&Password"},
    {144, 3004, "User&name"},
    {144, 3005, "Pass&word"},
    {144, 3006, "FTP Proxy Type"},
    {144, 3007, "&Rollback"},
    {144, 3008, "bytes if download fail"},
    {144, 3009, "Proxy &error mesages top list"},

    // URL.
    {147, 0, "URL"},
    {147, 1088, "&Login to server"},
    {147, 1089, "&Browse..."},
    {147, 1103, "&URL"},
    {147, 1104, "Save as"},
    {147, 1105, "&Info"},
    {147, 1113, "Use own &advanced settings"},
    {147, 3001, "&Save downloads to folder"},
    {147, 3002, "User&name"},
    {147, 3003, "&Password"},

    // FTP.
    {148, 0, "FTP"},
    {148, 1014, "&Include subdirectories"},
    {148, 1016, "&Create directory structure"},
    {148, 1033, "Don't send &QUIT (for very slow links)"},
    {148, 1034, "&PASV mode"},
    {148, 1043, "&ASCII mode"},
    {148, 3001, "&Timeout"},
    {148, 3002, "seconds"},
    {148, 3003, "Advanced ('?' or '*' in URL)"},
    {148, 3004, "Password for a&nonymous logins"},

    // Program.
    {150, 0, "Program"},
    {150, 1034, "Auto save &queue every"},
    {150, 1044, "&Disable all sounds"},
    {150, 1045, "&Setup Sounds"},
    {150, 1080, "&Exit Halvo on no active downloads after"},
    {150, 1081, "Exit Halvo if &failed to download for"},
    {150, 1100, "&Close as minimize"},
    {150, 1101, "&Update descript.ion"},
    {150, 1102, "Allow only one instance of Halvo"},
    {150, 3001, "seconds"},
    {150, 3002, "seconds"},
    {150, 3003, "minutes"},

    // Columns.
    {152, 0, "Columns"},
    {152, 1044, "&Downloaded"},
    {152, 1046, "% (percen&t)"},
    {152, 1047, "&Left"},
    {152, 1048, "File &name"},
    {152, 1049, "File si&ze"},
    {152, 1050, "&Elapsed"},
    {152, 1051, "&Speed"},
    {152, 1052, "&Pause"},
    {152, 1053, "Atte&mpt"},
    {152, 1054, "&URL"},
    {152, 1064, "&Info"},
    {152, 1074, "&Reset"},
    {152, 1087, "123456"},
    {152, 1088, "123 456"},
    {152, 1089, "123K"},
    {152, 1090, "2:34:06"},
    {152, 1091, "2:34"},
    {152, 3001, "Numbers &format"},
    {152, 3002, "Time f&ormat"},

    // Log, with the trace switches.
    {166, 0, "Log"},
    {166, 1201, "Notable events of the &program"},
    {166, 1202, "Every line of the &download logs"},
    {166, 1208, "&Entry and exit of operations"},
    {166, 1209, "The one-second &tick"},
    {166, 3001, "Maximum lines"},
    {166, 3101, "Trace file"},
    {166, 3102, "&File"},
    {166, 3103, "Time &marks every"},
    {166, 3104, "seconds"},
    {166, 3105, "Changes of the trace take effect at the next start."},

    // Limits.
    {172, 0, "Limits"},
    {172, 3001, "&Maximum active downloads"},
    {172, 3002, "Traffic limits"},
    {172, 3003, "&High priority mode"},
    {172, 3004, "[no limit]"},
    {172, 3005, "&Cooperative mode"},
    {172, 3006, "b/s"},
    {172, 3007, "&Suspended mode"},
    {172, 3008, "b/s"},

    // Clipboard monitor.
    {174, 0, "Clipboard monitor"},
    {174, 1033, "Monitor &clipboard"},
    {174, 1098, "Co&nfirmation when add from clipboard"},
    {174, 3001, "&Ignore extensions"},

    // HTTP.
    {175, 0, "HTTP"},
    {175, 1087, "Halvo"},
    {175, 1088, "None"},
    {175, 1095, "MSIE 3"},
    {175, 1096, "MSIE 4"},
    {175, 1097, "Netscape 3"},
    {175, 1098, "Netscape 4"},
    {175, 1099, ""},
    {175, 3001, "&Timeout"},
    {175, 3002, "seconds"},
    {175, 3003, "User-Agent string"},

    // Sounds (the equivalent of the desktop's sound settings).
    {180, 0, "Sounds"},
    {180, 1001, "&Events"},
    {180, 1002, "Sound &file"},
    {180, 1003, "&Browse..."},
    {180, 1004, "&Play"},
    {180, 1005, "&No sound"},
    {180, 1006, "&Default"},
    {180, 1007, "Sound files (*.wav;*.ogg;*.oga)|*.wav;*.ogg;*.oga|All Files (*.*)|*.*"},
    {180, 1008, "Select a sound file"},
    {180, 1009, "Event"},
    {180, 1010, "Sound"},
};

// Comparing neighbours is enough to prove the order of the whole table, because the order is
// transitive. The dialog decides first and the control counts only within one dialog: {107, 3004}
// before {132, 0} passes since 107 < 132, although the control falls from 3004 to 0. Both this
// function and kDialogs have to stay constexpr, or the assertion below could not run during
// compilation.
constexpr bool StrictlyAscending() {
    // Starts at 1 because each step reads row i - 1, and with an unsigned i that index would wrap
    // at 0. A table of a single row has no pair to compare and passes.
    for (std::size_t i = 1; i < std::size(kDialogs); ++i) {
        const DialogTextEntry& a = kDialogs[i - 1];
        const DialogTextEntry& b = kDialogs[i];
        // The >= on the controls makes a repeated pair fail as well as a misplaced one: two rows
        // {107, 1010} have equal dialogs and 1010 >= 1010, so the answer is false. {105, 0}
        // followed by {105, 2} passes, as 0 >= 2 does not hold.
        if (a.dialog > b.dialog || (a.dialog == b.dialog && a.control >= b.control)) return false;
    }
    return true;
}
// A misplaced or repeated row stops the build here, so the order needs no sort or check at run
// time. The message does not tell which row it was; look first at the rows last added.
static_assert(StrictlyAscending(), "the dialog texts must be sorted by dialog and control, without duplicates");

}  // namespace

// The span takes its length from the array's type, so an added row needs no count to be updated.
// The array and its string literals live as long as the program, so a caller may keep the span and
// frees nothing.
std::span<const DialogTextEntry> EnglishDialogTable() { return kDialogs; }
