// The English dialog texts: captions and control texts by control number.
// Data only; a language module carries the same numbers.

#include "resources/command_ids.h"
#include "resources/string_table.h"

namespace {

// Supplies the English captions and control texts of the dialogs as constant tables, each row
// pairing a control number with its text. L and U turn a field's number into those of the label
// before it and the unit after it, so field 1001 gives 11001 and 21001. kDialogs ties each table
// to its resource number and caption, and EnglishDialogs hands out the set. A control number has
// meaning only inside its dialog: 1033 is the file date in kGeneral but the HTTP proxy in kProxy.
constexpr unsigned L(unsigned c) { return LabelOf(c); }
constexpr unsigned U(unsigned c) { return SuffixOf(c); }

// ctl::kAboutVersion has no row, so the version text does not come from this table.
constexpr DialogItem kAbout[] = {
    {ctl::kOk, "OK"},
    {ctl::kAboutCredits,
     "Halvo keeps a queue of files to fetch over HTTP and FTP and resumes every "
     "interrupted transfer it can.\n\nWritten by the Halvo developers. Thanks to everybody "
     "who reported faults and tried new builds."},
};

// Field 1011 has a unit but no label: check box 1010 begins the sentence and U(1011), 21011, ends
// it. Reword the two together.
constexpr DialogItem kGeneral[] = {
    {1019, "&Auto-start download"},
    {1010, "Auro-&restart download after"},
    {U(1011), "disconnections"},
    {L(1001), "&Delay"},
    {U(1001), "sec."},
    {1079, "Do not restart from beginning if Halvo isn't working"},
    {1033, "&Get file date and time from server"},
    {1034, "Use &hidden atribute for partially downloaded files"},
    {1012, "Delete from &queue after succesfull download"},
    {L(1078), "&Block size, b"},
    {L(1080), "&Connections per file"},
    {L(1081), "S&mallest piece, b"},
};

// Two logins share this page, so the same words carry different access letters: U and P for HTTP,
// N and W for FTP. Keep the letters after & distinct within a page when a text changes.
constexpr DialogItem kProxy[] = {
    {1033, "Use &HTTP Proxy"},
    {L(1090), "&Username"},
    {L(1091), "&Password"},
    {1017, "F&orce reload"},
    {1034, "Use &FTP Proxy"},
    {L(1092), "User&name"},
    {L(1093), "Pass&word"},
    {3001, "FTP Proxy Type"},
    {1021, "H&TTP"},
    {1022, "user@site (Win&Gate)"},
    {L(1011), "&Rollback"},
    {U(1011), "bytes if download fail"},
    {1013, "&Smart rollback"},
    {L(1035), "Proxy &error mesages top list"},
};

constexpr DialogItem kUrl[] = {
    {1103, "&URL"},
    {1105, "&Info"},
    {L(1004), "&Save downloads to folder"},
    {1089, "&Browse..."},
    {1104, "Save as"},
    {1106, "Chec&ksum (sha-256=HEX)"},
    {1088, "&Login to server"},
    {L(1001), "User&name"},
    {L(1002), "&Password"},
    {1113, "Use own &advanced settings"},
};

constexpr DialogItem kFtp[] = {
    {L(1037), "&Timeout"},
    {U(1037), "seconds"},
    {1043, "&ASCII mode"},
    {1034, "&PASV mode"},
    {1033, "Don't send &QUIT (for very slow links)"},
    {3001, "Advanced ('?' or '*' in URL)"},
    {1014, "&Include subdirectories"},
    {1016, "&Create directory structure"},
};

// L(1093), 11093, labels the timeout here and the FTP proxy password in kProxy, so rows cannot be
// moved between tables by number alone.
constexpr DialogItem kHttp[] = {
    {L(1093), "&Timeout"},
    {U(1093), "seconds"},
    {3001, "User-Agent string"},
    {1087, "Halvo"},
    {1088, "None"},
    {1095, "MSIE 3"},
    {1096, "MSIE 4"},
    {1097, "Netscape 3"},
    {1098, "Netscape 4"},
    {1099, ""},
    {3002, "HTTPS: trusted certificates besides the system's"},
    {L(1110), "Certificate &file (PEM)"},
    {L(1111), "Certificate f&older"},
    {1115, "Check the sum the server announces for the file (Repr-&Digest, Digest)"},
    {1120, "&Keep connections open for the next download (HTTP/1.1)"},
};

// The unit rows follow the numbers of the time fields, not of the check boxes: 1080 goes with
// U(1083) and 1081 with U(1082). The units agree with TimerProcess, which compares the exit times
// in seconds and divides by 60 for the auto save interval.
constexpr DialogItem kProgram[] = {
    {1080, "&Exit Halvo on no active downloads after"},
    {U(1083), "seconds"},
    {1081, "Exit Halvo if &failed to download for"},
    {U(1082), "seconds"},
    {1034, "Auto save &queue every"},
    {U(1000), "minutes"},
    {1100, "&Close as minimize"},
    {1102, "Allow only one instance of Halvo"},
    {1101, "&Update descript.ion"},
    {1044, "&Disable all sounds"},
    {1045, "&Setup Sounds"},
};

// The choices under 3001 and 3002 are samples of one value each, 123456 and 2:34:06, so the
// samples in a group must change together.
constexpr DialogItem kColumns[] = {
    {1048, "File &name"},
    {1049, "File si&ze"},
    {1044, "&Downloaded"},
    {1046, "% (percen&t)"},
    {1050, "&Elapsed"},
    {1047, "&Left"},
    {1051, "&Speed"},
    {1052, "&Pause"},
    {1053, "Atte&mpt"},
    {1054, "&URL"},
    {1064, "&Info"},
    {3001, "Numbers &format"},
    {1087, "123456"},
    {1088, "123 456"},
    {1089, "123K"},
    {3002, "Time f&ormat"},
    {1090, "2:34:06"},
    {1091, "2:34"},
    {1074, "&Reset"},
};

constexpr DialogItem kLog[] = {
    {L(1086), "Maximum lines"},
    {3101, "Trace file"},
    {1201, "Notable events of the &program"},
    {1202, "Every line of the &download logs"},
    {1208, "&Entry and exit of operations"},
    {1209, "The one-second &tick"},
    {L(1210), "&File"},
    {L(1211), "Time &marks every"},
    {U(1211), "seconds"},
    {L(3105), "Changes of the trace take effect at the next start."},
};

// High priority has a fixed text in place of a rate because TimerProcess sets the allowance to -1
// in that mode. The other two limits are added to the allowance once per one-second tick, hence a
// rate per second.
constexpr DialogItem kLimits[] = {
    {L(1041), "&Maximum active downloads"},
    {3002, "Traffic limits"},
    {L(3003), "&High priority mode"},
    {U(3003), "[no limit]"},
    {L(1076), "&Cooperative mode"},
    {U(1076), "b/s"},
    {L(1077), "&Suspended mode"},
    {U(1077), "b/s"},
};

// CUrlIntake::Paste applies the ignored extensions only when called with checkExtensions, and only
// to an address that has a file name.
constexpr DialogItem kMonitor[] = {
    {1033, "Monitor &clipboard"},
    {L(1002), "&Ignore extensions"},
    {1098, "Co&nfirmation when add from clipboard"},
};

// The program's own sound settings, opened by "Setup Sounds".
constexpr DialogItem kSounds[] = {
    {1001, "&Events"},
    {1002, "Sound &file"},
    {1003, "&Browse..."},
    {1004, "&Play"},
    {1005, "&No sound"},
    {1006, "&Default"},
    {1007, "Sound files (*.wav;*.ogg;*.oga)|*.wav;*.ogg;*.oga|All Files (*.*)|*.*"},
    {1008, "Select a sound file"},
    {1009, "Event"},
    {1010, "Sound"},
    {ctl::kOk, "OK"},
    {ctl::kCancel, "Cancel"},
};

// The button reads "Close" but keeps the number of Cancel, 2.
constexpr DialogItem kLogRecord[] = {
    {ctl::kCancel, "Close"},
};

constexpr DialogItem kLogin[] = {
    {ctl::kOk, "OK"},
    {ctl::kCancel, "Cancel"},
    {ctl::kLoginIntro, "In order to access this file you're reqired to enter username and password"},
    {ctl::kLoginAddress, "Address"},
    {ctl::kLoginResource, "Resource"},
    {ctl::kLoginUser, "&Username"},
    {ctl::kLoginPassword, "&Password"},
};

// A table is reached only through its row here. The log window has an empty list, so it gets just
// a caption; it shares the caption "Log" with the settings page, and only the numbers 132 and 166
// tell them apart.
constexpr DialogResource kDialogs[] = {
    {res::kAboutDialog, "About Halvo", kAbout},
    {res::kGeneralPage, "Download", kGeneral},
    {res::kProxyPage, "Proxy", kProxy},
    {res::kUrlPage, "URL", kUrl},
    {res::kFtpPage, "FTP", kFtp},
    {res::kHttpPage, "HTTP", kHttp},
    {res::kProgramPage, "Program", kProgram},
    {res::kColumnsPage, "Columns", kColumns},
    {res::kLogPage, "Log", kLog},
    {res::kLimitsPage, "Limits", kLimits},
    {res::kMonitorPage, "Clipboard monitor", kMonitor},
    {res::kSoundsDialog, "Sounds", kSounds},
    {res::kLogWindow, "Log", {}},
    {res::kLogRecordDialog, "Log record", kLogRecord},
    {res::kLoginDialog, "Access denied", kLogin},
};

}  // namespace

// The span owns nothing. It stays valid because kDialogs and the tables it points to have static
// storage.
std::span<const DialogResource> EnglishDialogs() { return kDialogs; }
