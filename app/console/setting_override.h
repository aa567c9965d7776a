#pragma once
// "--set NAME=VALUE": one value of any settings group, for this run only.

#include <string_view>

struct GeneralSettings;
struct UrlSettings;
struct FtpSettings;
struct ProxySettings;
struct ProgramSettings;
struct LogSettings;
struct LimitSettings;
struct MonitorSettings;
struct HttpSettings;
struct ColumnSettings;

struct SettingsGroups {
    GeneralSettings& general;
    UrlSettings& url;
    FtpSettings& ftp;
    ProxySettings& proxy;
    ProgramSettings& program;
    LogSettings& log;
    LimitSettings& limit;
    MonitorSettings& monitor;
    HttpSettings& http;
    ColumnSettings& columns;
};

// Stores the value in the group that has a value of that name (compared
// without regard to ASCII case); integers read as the queue text reads them.
// false when no group has the name.
bool ApplySetting(const SettingsGroups& groups, std::string_view name, std::string_view value);
