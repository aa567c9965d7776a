#pragma once
// The ten settings groups, and the program-wide set of them.

#include "settings/column_settings.h"
#include "settings/ftp_settings.h"
#include "settings/general_settings.h"
#include "settings/http_settings.h"
#include "settings/limit_settings.h"
#include "settings/log_settings.h"
#include "settings/monitor_settings.h"
#include "settings/program_settings.h"
#include "settings/proxy_settings.h"
#include "settings/url_settings.h"

// The groups as the program holds them for itself; the url, general, ftp,
// proxy and http groups are also what a new download starts from.
struct ProgramWideSettings {
    GeneralSettings general;
    UrlSettings url;
    FtpSettings ftp;
    ProxySettings proxy;
    ProgramSettings program;
    LogSettings log;
    LimitSettings limits;
    MonitorSettings monitor;
    HttpSettings http;
    ColumnSettings columns;

    // Each group from the settings store, and back.
    void Load();
    void Save() const;
};
