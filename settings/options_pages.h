#pragma once
// The options dialog's pages: the five that a download's property sheet
// shares, and the five program-wide ones (Program, Clipboard monitor, Limits,
// Log with the trace switches, Columns), in the order of the dialog's tabs.

#include <string>

#include "settings/download_pages.h"
#include "settings/settings_groups.h"
#include "settings/trace_settings.h"

class COptionsQueue : public CGroupPage<ProgramSettings> {
public:
    COptionsQueue();
};

class COptionsMonitor : public CGroupPage<MonitorSettings> {
public:
    COptionsMonitor();
};

class COptionsLimits : public CGroupPage<LimitSettings> {
public:
    COptionsLimits();
};

// What the Log page edits: the size of the download logs and the trace
// switches of the store's "Debug" section.
struct LogPageValues {
    int MaxLogLines = LogSettings{}.MaxLogLines;
    int Level1 = 0, Level2 = 0, Level8 = 0, Level9 = 0;
    std::string LogFileName;
    int MarkInterval = TraceSettings{}.MarkInterval;

    void Fill(const LogSettings& log, const TraceSettings& trace);
    void Store(LogSettings& log, TraceSettings& trace) const;
    bool operator==(const LogPageValues&) const = default;
};

class COptionsLog : public CGroupPage<LogPageValues> {
public:
    COptionsLog();
};

class COptionsCol : public CGroupPage<ColumnSettings> {
public:
    COptionsCol();
    // "&Reset": every column of DefaultColumns and both formats, in the page only.
    void Reset() { values_.Reset(); }
};

// The ten pages in tab order.
struct OptionsPages {
    COptionsQueue program;
    COptionsMonitor monitor;
    COptionsLimits limits;
    COptionsLog log;
    COptionsURL url;
    COptionsGeneral general;
    COptionsProxy proxy;
    COptionsFTP ftp;
    COptionsHttp http;
    COptionsCol columns;

    std::vector<COptionsPage*> Tabs() {
        return {&program, &monitor, &limits, &log, &url, &general, &proxy, &ftp, &http, &columns};
    }
};

// Control numbers of the page commands.
namespace optionspage {
inline constexpr unsigned kSetupSounds = 1045;  // Program page
inline constexpr unsigned kReset = 1074;        // Columns page
}  // namespace optionspage

// The options sheet's caption (string 1043).
inline constexpr unsigned kTextOptionsCaption = 1043;
