#pragma once
// The ten options pages (and the trace switches on the Log page), each a
// table of controls bound to the fields of its settings group. A page keeps
// its own copy of its group: filled before the sheet opens, taken back after
// the user confirms.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "settings/options_page.h"
#include "settings/settings_groups.h"
#include "settings/trace_settings.h"

// One row of a page table: the control and the field it is bound to
// (number for checks, numbers and choices; text for fields).
template <class G>
struct PageRow {
    OptionControl control;
    int G::*number = nullptr;
    std::string G::*text = nullptr;
};

template <class G>
class TOptionsPage : public COptionsPage {
public:
    TOptionsPage(int dialogId, std::vector<PageRow<G>> rows) : dialogId_(dialogId), rows_(std::move(rows)) {
        for (const PageRow<G>& r : rows_) controls_.push_back(r.control);
    }
    TOptionsPage(int dialogId, std::initializer_list<PageRow<G>> rows)
        : TOptionsPage(dialogId, std::vector<PageRow<G>>(rows)) {}
    int DialogId() const override { return dialogId_; }
    void Fill(const G& record) { values_ = record; }
    void Store(G& record) const { record = values_; }
    const G& Values() const { return values_; }
    G& Values() { return values_; }

protected:
    ControlState Get(std::size_t index) const override {
        const PageRow<G>& r = rows_[index];
        ControlState s;
        if (r.number && r.control.kind == ControlKind::Number) s.text = std::to_string(values_.*r.number);
        else if (r.number) s.number = values_.*r.number;
        else if (r.text) s.text = values_.*r.text;
        return s;
    }
    void Set(std::size_t index, const ControlState& state) override {
        const PageRow<G>& r = rows_[index];
        if (r.number) values_.*r.number = state.number;
        else if (r.text) values_.*r.text = state.text;
    }

private:
    int dialogId_;
    std::vector<PageRow<G>> rows_;
    G values_{};
};

// Every page of the options dialog, in the order of its tabs.
struct OptionsPages {
    OptionsPages();
    TOptionsPage<ProgramSettings> program;    // "Program", with the Setup Sounds button
    TOptionsPage<MonitorSettings> monitor;    // "Clipboard monitor"
    TOptionsPage<LimitSettings> limits;       // "Limits"
    TOptionsPage<LogSettings> log;            // "Log"; the trace switches below it
    TOptionsPage<TraceSettings> trace;        // shown on the Log page
    TOptionsPage<UrlSettings> url;            // "URL", with the Browse button
    TOptionsPage<GeneralSettings> general;    // "Download"
    TOptionsPage<ProxySettings> proxy;        // "Proxy"
    TOptionsPage<FtpSettings> ftp;            // "FTP"
    TOptionsPage<HttpSettings> http;          // "HTTP"
    TOptionsPage<ColumnSettings> columns;     // "Columns", with the Reset button

    // The tabs, each with the pages it shows (the Log tab shows two).
    std::vector<std::vector<COptionsPage*>> Tabs();
};

// Control numbers of the page commands.
inline constexpr int kIdSetupSounds = 1045;  // Program page
inline constexpr int kIdBrowseFolder = 1089; // URL page
inline constexpr int kIdResetColumns = 1074; // Columns page
// Dialog numbers of the pages.
inline constexpr int kDialogGeneral = 107, kDialogProxy = 144, kDialogUrl = 147, kDialogFtp = 148,
                     kDialogProgram = 150, kDialogColumns = 152, kDialogLog = 166, kDialogLimits = 172,
                     kDialogMonitor = 174, kDialogHttp = 175;
// The options sheet's caption (string 1043) and the folder chooser's title (1044).
inline constexpr unsigned kTextOptionsCaption = 1043;
inline constexpr unsigned kTextSelectFolder = 1044;

// The folder text as the folder chooser preselects it (without a trailing "/").
std::string FolderForChooser(const std::string& folder);
