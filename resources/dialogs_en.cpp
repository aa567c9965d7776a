// The English dialog texts: captions and control texts by control number.
// Data only; a language module carries the same numbers.

#include "resources/command_ids.h"
#include "resources/string_table.h"

namespace {

constexpr unsigned L(unsigned c) { return LabelOf(c); }
constexpr unsigned U(unsigned c) { return SuffixOf(c); }

constexpr DialogItem kAbout[] = {
    {ctl::kOk, "OK"},
    {ctl::kAboutCredits,
     "Halvo keeps a queue of files to fetch over HTTP and FTP and resumes every "
     "interrupted transfer it can.\n\nWritten by the Halvo developers. Thanks to everybody "
     "who reported faults and tried new builds."},
};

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
};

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

constexpr DialogResource kDialogs[] = {
    {res::kAboutDialog, "About Halvo", kAbout},
    {res::kGeneralPage, "Download", kGeneral},
    {res::kProxyPage, "Proxy", kProxy},
    {res::kUrlPage, "URL", kUrl},
    {res::kFtpPage, "FTP", kFtp},
    {res::kHttpPage, "HTTP", kHttp},
    {res::kLoginDialog, "Access denied", kLogin},
};

}  // namespace

std::span<const DialogResource> EnglishDialogs() { return kDialogs; }
