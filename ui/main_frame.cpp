#include "ui/main_frame.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <array>
#include <cstdlib>

#include "engine/sound_event.h"
#include "log/trace.h"
#include "net/traffic.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "queue/halvo_doc.h"
#include "settings/options_pages.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "ui/art.h"
#include "ui/clipboard_monitor.h"
#include "ui/find_bar.h"
#include "ui/tray_host.h"
#include "ui/url_drop_target.h"
#include "ui/help_commands.h"
#include "ui/log_window.h"
#include "ui/options_dialog.h"
#include "ui/logic/command_rules.h"
#include "settings/size_text.h"
#include "ui/logic/status_texts.h"
#include "ui/logic/tray_texts.h"
#include "ui/logic/window_place_rule.h"
#include "ui/menus.h"
#include "ui/modal_dialogs.h"
#include "ui/pending_commands.h"
#include "ui/ui_texts_dump.h"
#include "ui/window_place.h"

namespace {

constexpr const char* kTag = "****";
constexpr const char* kViewSection = "Settings\\View";
constexpr const char* kPositionSection = "Settings\\WindowPosition";
constexpr int kStatusTimerId = 4096;
constexpr unsigned kTrayMessage = 1027;  // the tray icon's callback
enum Pane { kMessagePane, kTrafficPane, kTotalPane, kActivePane, kClockPane, kPaneCount };

// The widest text each pane shows in the language and size format in force.
std::array<std::string, kPaneCount> PaneSizingTexts(int sizeFormat) {
    const bool readable = IsReadableSizeFormat(sizeFormat);
    return {std::string(),
            readable ? TrafficPaneText(888800, 888800, 1, sizeFormat) : LoadText(104),
            readable ? TotalPaneText(888800000000, sizeFormat) : LoadText(103),
            ActivePaneText(888, 8888), LoadText(102)};
}

wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

// Traces the entry when built and the leave when destroyed, so an early return is traced too. It
// keeps only the pointer, so the name must outlive the scope, as a string literal does.
class TraceScope {
public:
    explicit TraceScope(const char* name) : name_(name) { Trace(8, kTag, name_, kindEnter); }
    ~TraceScope() { Trace(8, kTag, name_, kindLeave); }

private:
    const char* name_;
};

}  // namespace

CMainFrame::CMainFrame(CHalvoDoc& doc)
    : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, "halvo"),
      doc_(doc), statusTimer_(this, kStatusTimerId), startTime_(platform::GetClock().Now()) {
    TraceScope trace("CMainFrame::OnCreate");
    SetIcons(LoadIconBundle(res::kMainMenu));
    LoadMenus();
    CreateBars();
    view_ = new CHalvoView(this, doc_, *this);
    findBar_ = new CFindBar(this, *view_);
    view_->SetOrderListener([this] {
        findBar_->Follow();
        DumpRowsView(this, view_);
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(findBar_, 0, wxEXPAND | wxTOP | wxBOTTOM, FromDIP(2));
    sizer->Add(view_, 1, wxEXPAND);
    SetSizer(sizer);

    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUI, this);
    // For the desktop tests: what an opened menu shows, once its items are brought up to date.
    if (const char* dump = std::getenv("HALVO_TEST_UI_DUMP"); dump && *dump)
        Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            event.Skip();
            wxMenu* menu = event.GetMenu();
            CallAfter([this, menu] {
                UpdateWindowUI();
                DumpUiTexts(this, view_, menu);
            });
        });
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == 'F' && event.GetModifiers() == wxMOD_CONTROL) {
            findBar_->FocusFilter();
            return;
        }
        event.Skip();
    });
    Bind(wxEVT_ICONIZE, &CMainFrame::OnIconize, this);
    Bind(wxEVT_TIMER, &CMainFrame::OnStatusTimer, this, kStatusTimerId);
    statusTimer_.Start(1000);

    if (!platform::GetProfileInt(kViewSection, "ToolBar", 1)) toolbar_->Hide();
    if (!platform::GetProfileInt(kViewSection, "StatusLine", 1)) GetStatusBar()->Hide();
    RestorePlacement();
    minimizeAtStart_ = platform::GetProfileInt(kViewSection, "MinimizeAtStart", 0) != 0;
    recent_.Load();
    RebuildRecentMenu();
    RefreshStatusPanes();

    view_->SetDropTarget(new CUrlDropTarget(doc_, this));
    trayHost_ = std::make_unique<CWxTrayHost>(this, [this](unsigned id, unsigned mouse) { OnTrayNotification(id, mouse); });
    tray_ = std::make_unique<CTrayIcon>(*trayHost_, res::kTrayMenu);
    tray_->SetNotificationWindow(this, kTrayMessage);
    // The clipboard monitor drops the notice of what the clipboard held when it began.
    clipboard_ = std::make_unique<CClipboardMonitor>([this] { OnClipboardChanged(); });
    // Other copies and the browser's host find this window from now on.
    receiver_ = std::make_unique<CHandoffReceiver>(*this, [](std::function<void()> task) {
        if (wxTheApp) wxTheApp->CallAfter(std::move(task));
    });
    receiver_->Start();
}

// After a normal close OnClose has already stopped the timer and the receiver, so both must bear a
// second stop; this one covers a frame that is destroyed without a close event.
CMainFrame::~CMainFrame() {
    statusTimer_.Stop();
    Trace(8, kTag, "CMainFrame::~CMainFrame", kindEnter);
    if (receiver_) receiver_->Stop();
}

void CMainFrame::LoadMenus() {
    wxMenuBar* bar = BuildMenuBar(res::kMainMenu);
    if (bar) {
        // The recent files take the place of their placeholder item.
        const int fileIndex = 0;
        fileMenu_ = bar->GetMenu(fileIndex);
        if (wxMenuItem* placeholder = fileMenu_->FindItem(WxId(cmd::kFileMru1))) {
            size_t pos = 0;
            fileMenu_->FindChildItem(WxId(cmd::kFileMru1), &pos);
            recentPosition_ = static_cast<int>(pos);
            fileMenu_->Destroy(placeholder);
        }
    }
    if (bar) OfferInstalledLanguages(*bar);
    SetMenuBar(bar);
    SetAcceleratorTable(BuildAccelerators(res::kMainMenu, CommandHasHandler));
}

void CMainFrame::CreateBars() {
    toolbar_ = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_TOP);
    toolbar_->SetToolBitmapSize(FromDIP(wxSize(16, 15)));
    if (const ToolbarResource* bar = LoadToolbar(res::kMainMenu)) {
        // The bitmap holds one picture per button in the bar's order; a
        // button past its end shows none.
        const std::vector<wxBitmapBundle> pictures = ToolbarButtonBitmaps();
        std::size_t button = 0;
        for (unsigned command : bar->buttons) {
            if (command == 0) {
                toolbar_->AddSeparator();
                continue;
            }
            const bool mode = command >= cmd::kModeSuspended && command <= cmd::kModeHigh;
            toolbar_->AddTool(WxId(command), Wx(CommandTip(command)), button < pictures.size() ? pictures[button] : wxBitmapBundle(),
                              Wx(CommandTip(command)), mode ? wxITEM_RADIO : wxITEM_NORMAL);
            toolbar_->SetToolLongHelp(WxId(command), Wx(CommandPrompt(command)));
            ++button;
        }
    }
    toolbar_->Realize();

    wxStatusBar* status = CreateStatusBar(kPaneCount);
    int styles[kPaneCount] = {wxSB_NORMAL, wxSB_SUNKEN, wxSB_SUNKEN, wxSB_SUNKEN, wxSB_SUNKEN};
    status->SetStatusStyles(kPaneCount, styles);
    FitStatusPanes();
    SetStatusBarPane(kMessagePane);
    SetStatusText(Wx(LoadText(57345)), kMessagePane);
}

// Takes out as many items as were put in last time, because the list may have changed length
// since, then inserts the present entries. With recentPosition_ 4 and three entries they land at
// 4, 5 and 6. Their ids count up from kFileMru1, so OnCommand can get the index back by
// subtraction.
void CMainFrame::RebuildRecentMenu() {
    if (!fileMenu_ || recentPosition_ < 0) return;
    for (int i = 0; i < recentShown_; ++i)
        if (wxMenuItem* item = fileMenu_->FindItem(WxId(cmd::kFileMru1 + i))) fileMenu_->Destroy(item);
    const auto& entries = recent_.Entries();
    recentShown_ = static_cast<int>(entries.size());
    for (int i = 0; i < recentShown_; ++i)
        fileMenu_->Insert(static_cast<size_t>(recentPosition_ + i), WxId(cmd::kFileMru1 + i),
                          Wx(CRecentFiles::MenuText(i, entries[i])), Wx(LoadText(cmd::kFileMru1)));
}

void CMainFrame::RestorePlacement() {
    // Logical pixels throughout: at any scale factor the toolkit's units.
    std::vector<PlaceRect> areas;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect a = wxDisplay(i).GetClientArea();
        areas.push_back({a.x, a.y, a.width, a.height});
    }
    const wxSize least = FromDIP(wxSize(320, 160));
    constexpr int kNone = -32768;
    const int left = platform::GetProfileInt(kPositionSection, "Left", kNone);
    const int right = platform::GetProfileInt(kPositionSection, "Right", kNone);
    const int top = platform::GetProfileInt(kPositionSection, "Top", kNone);
    const int bottom = platform::GetProfileInt(kPositionSection, "Bottom", kNone);
    if (left == kNone || right == kNone || top == kNone || bottom == kNone || areas.empty()) {
        // The first start: ten rows of the list at least, below the bars.
        const int tenRows = 10 * (GetCharHeight() + FromDIP(10)) + FromDIP(160);
        const int under = wxDisplay::GetFromPoint(wxGetMousePosition());
        const wxRect a = wxDisplay(under == wxNOT_FOUND ? 0u : static_cast<unsigned>(under)).GetClientArea();
        place_ = FirstStartPlace({a.x, a.y, a.width, a.height}, FromDIP(520), tenRows);
    } else {
        place_ = ClampPlace({left, top, right - left, bottom - top}, areas, least.x, least.y);
    }
    SetSize(place_.x, place_.y, place_.width, place_.height);
    MoveShownWindow(*this, place_.x, place_.y);
    SetMinSize(least);
}

void CMainFrame::SavePlacement() {
    if (IsIconized() || !IsShown()) return;  // hidden in the tray: keep the stored place
    // Right is stored as left plus width, not as the inclusive edge of wxRect::GetRight, so that
    // the subtraction in RestorePlacement gives the same width back: left 100 and width 800 store
    // 900. Bottom works alike.
    const wxRect r = GetRect();
    platform::ProfileBatch batch;
    platform::WriteProfileInt(kPositionSection, "Left", r.GetLeft());
    platform::WriteProfileInt(kPositionSection, "Right", r.GetLeft() + r.GetWidth());
    platform::WriteProfileInt(kPositionSection, "Top", r.GetTop());
    platform::WriteProfileInt(kPositionSection, "Bottom", r.GetTop() + r.GetHeight());
    platform::WriteProfileInt(kViewSection, "ToolBar", toolbar_->IsShown() ? 1 : 0);
    platform::WriteProfileInt(kViewSection, "StatusLine", GetStatusBar()->IsShown() ? 1 : 0);
    batch.Commit();
}

void CMainFrame::ShowAtStart() {
    view_->OnInitialUpdate();
    UpdateTitle();
    if (minimizeAtStart_) {
        // Hidden in the tray; minimised where the desktop shows it when there is no tray.
        if (tray_->CanHideWindow()) return;
        Show();
        Iconize(true);
        return;
    }
    Show();
    CallAfter([this] { MoveShownWindow(*this, place_.x, place_.y); });
    view_->SetFocus();
    if (view_->GetItemCount() > 0 && view_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED) < 0)
        view_->SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

void CMainFrame::UpdateTitle() {
    std::string name = doc_.File().GetPathName();
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.empty()) name = LoadText(57359);
    doc_.File().SetTitle(name);
    SetTitle(Wx(name + " - " + LoadText(57344)));
}

void CMainFrame::FitStatusPanes() {
    wxStatusBar* status = GetStatusBar();
    const auto texts = PaneSizingTexts(doc_.Settings().columns.NumberFormat);
    std::string key;
    for (const std::string& text : texts) key += text + '\n';
    if (key == paneSizing_) return;
    paneSizing_ = key;
    int widths[kPaneCount] = {-1};
    for (int i = 1; i < kPaneCount; ++i)
        // The pane's frame and padding come on top of its sizing text.
        widths[i] = status->GetTextExtent(Wx(texts[static_cast<std::size_t>(i)])).GetWidth() + FromDIP(28);
    status->SetStatusWidths(kPaneCount, widths);
}

void CMainFrame::RefreshStatusPanes() {
    const std::int64_t total = GetTotalBytesReceived();
    const std::int64_t seconds = platform::GetClock().Now() - startTime_;
    const int sizes = doc_.Settings().columns.NumberFormat;
    // The language or the size format may have changed the widths.
    FitStatusPanes();
    const auto set = [this](const std::string& text, int pane) {
        const wxString value = Wx(text);
        if (GetStatusBar()->GetStatusText(pane) != value) SetStatusText(value, pane);
    };
    set(TrafficPaneText(doc_.Scheduler().GetLastTickBytes(), total, seconds, sizes), kTrafficPane);
    set(TotalPaneText(total, sizes), kTotalPane);
    set(ActivePaneText(doc_.GetActiveCount(), doc_.GetCount()), kActivePane);
    set(ClockPaneText(platform::GetClock().Now()), kClockPane);
}

void CMainFrame::OnStatusTimer(wxTimerEvent&) {
    RefreshStatusPanes();
    KeepReachable();
    DumpRowsView(this, view_);  // for the desktop tests only: nothing without HALVO_TEST_ROWS_DUMP
}

bool CMainFrame::IsEnabled(unsigned command) {
    if (!CommandHasHandler(command)) return false;
    if (IsDownloadCommand(command)) return view_->IsCommandEnabled(command);
    return IsHelpCommandEnabled(command);
}

bool CMainFrame::IsChecked(unsigned command, bool& checkable) {
    checkable = true;
    if (IsLanguageCommand(command)) return IsLanguageInForce(command);
    switch (command) {
    case cmd::kViewToolbar: return toolbar_->IsShown();
    case cmd::kViewStatusBar: return GetStatusBar()->IsShown();
    case cmd::kMinimizeAtStart: return minimizeAtStart_;
    case cmd::kMonitorClipboard: return doc_.Settings().monitor.MonitorClipboard != 0;
    case cmd::kModeSuspended: return doc_.Scheduler().GetTrafficMode() == 0;
    case cmd::kModeCooperative: return doc_.Scheduler().GetTrafficMode() == 1;
    case cmd::kModeHigh: return doc_.Scheduler().GetTrafficMode() == 2;
    default: checkable = false; return false;
    }
}

void CMainFrame::OnUpdateUI(wxUpdateUIEvent& event) {
    const unsigned command = CommandOf(event.GetId());
    // Recent files are enabled outright, without asking IsEnabled; OnCommand lets the same range
    // through ahead of its own test.
    if (command >= cmd::kFileMru1 && command < cmd::kFileMru1 + CRecentFiles::kMaxEntries) {
        event.Enable(true);
        return;
    }
    event.Enable(IsEnabled(command));
    bool checkable = false;
    const bool checked = IsChecked(command, checkable);
    if (checkable) event.Check(checked);
}

void CMainFrame::OnCommand(wxCommandEvent& event) {
    const unsigned command = CommandOf(event.GetId());
    if (command >= cmd::kFileMru1 && command < cmd::kFileMru1 + CRecentFiles::kMaxEntries) {
        OpenRecent(static_cast<int>(command - cmd::kFileMru1));
        return;
    }
    if (!IsEnabled(command)) return;
    if (IsDownloadCommand(command)) {
        view_->RunCommand(command);
        return;
    }
    switch (command) {
    case cmd::kFileNew: NewDocument(); break;
    case cmd::kFileOpen: OpenDocument(std::string()); break;
    case cmd::kFileSave: SaveDocument(false); break;
    case cmd::kFileSaveAs: SaveDocument(true); break;
    case cmd::kImportList: ImportList(); break;
    case cmd::kMerge: Merge(); break;
    case cmd::kAppExit: Exit(); break;
    case cmd::kViewToolbar:
        toolbar_->Show(!toolbar_->IsShown());
        SendSizeEvent();
        break;
    case cmd::kViewStatusBar:
        GetStatusBar()->Show(!GetStatusBar()->IsShown());
        SendSizeEvent();
        break;
    case cmd::kMinimizeAtStart:
        minimizeAtStart_ = !minimizeAtStart_;
        platform::WriteProfileInt(kViewSection, "MinimizeAtStart", minimizeAtStart_ ? 1 : 0);
        break;
    case cmd::kOpenClose: OpenClose(); break;
    case cmd::kMonitorClipboard:
        doc_.ChangeSettings([](ProgramWideSettings& s) { s.monitor.MonitorClipboard = !s.monitor.MonitorClipboard; });
        break;
    case cmd::kModeSuspended:
    case cmd::kModeCooperative:
    case cmd::kModeHigh:
        doc_.Scheduler().SetTrafficMode(static_cast<int>(command - cmd::kModeSuspended));
        SetTrayTooltip(trayText_);  // the new mode's limit at once
        break;
    case cmd::kAbout: ShowAboutBox(this); break;
    case cmd::kOptions: {
        OptionsPages pages;
        doc_.OptionsToEdit(pages);
        if (COptionsDialog(this).ShowModal(pages)) doc_.TakeOptions(pages);
        break;
    }
    case cmd::kHomePage: OpenHomePage(); break;
    case cmd::kOnlineDoc:
    case cmd::kHelp: OpenManual(this); break;
    case cmd::kMailAuthor: MailAuthor(); break;
    case cmd::kLangDeutsch:
    case cmd::kLangJapanese:
    case cmd::kLangRussian:
    case cmd::kLangEnglish: OnLanguageCommand(command); break;
    default: event.Skip(); break;
    }
}

void CMainFrame::Exit() {
    if (CancelModalDialogs()) {
        // EndModal only tells the dialog's loop to finish, and the code that opened it has yet to
        // return. The exit is therefore tried again from the event loop, and once more if a dialog
        // is still modal then.
        CallAfter([this] { Exit(); });
        return;
    }
    // Set before Close so that OnClose does not minimise instead. If the user cancels the save
    // question, Close returns false and the close button gets its usual meaning back.
    exiting_ = true;
    if (!Close()) exiting_ = false;
}

void CMainFrame::EndSession() {
    if (CancelModalDialogs()) {
        CallAfter([this] { EndSession(); });
        return;
    }
    doc_.File().AutoSave();
    if (!doc_.File().GetPathName().empty()) doc_.SetModifiedFlag(0);
    exiting_ = true;
    Close(true);
}

// Deferred, so the tick that asks for the exit returns before the window is taken down.
void CMainFrame::PostExitCommand() {
    // The exit rules of the tick saved the queue and cleared its flag.
    CallAfter([this] { Exit(); });
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    const bool closeAsMinimize = doc_.Settings().program.CloseAsMinimize != 0;
    if (!exiting_ && closeAsMinimize && event.CanVeto()) {
        event.Veto();
        Iconize(true);  // hidden in the tray when there is one (OnIconize)
        return;
    }
    if (event.CanVeto() && !SaveModified()) {
        event.Veto();
        exiting_ = false;
        return;
    }
    SavePlacement();
    receiver_->Stop();
    clipboard_.reset();
    statusTimer_.Stop();
    view_->StopTimer();
    view_->SaveColumnWidths();
    recent_.Save();
    // The log windows let go of their downloads before the document ends them.
    CLogWindow::CloseAll();
    Destroy();
    // The main window's end is the program's, whatever other window is left.
    wxTheApp->ExitMainLoop();
}

void CMainFrame::OnIconize(wxIconizeEvent& event) {
    // Minimised means hidden, while a tray icon can bring the window back;
    // without a tray the window stays minimised where the desktop shows it.
    if (event.IsIconized() && tray_->CanHideWindow()) Hide();
    event.Skip();
}

void CMainFrame::KeepReachable() {
    // The timer asks this every second, so a lost tray is noticed about a second later. An exiting
    // window is left alone.
    if (exiting_ || IsShown() || tray_->CanHideWindow()) return;
    Trace(1, kTag, "The tray is gone: the window comes back minimised", kindInfo);
    Show();
    Iconize(true);
}

// Hiding goes through Iconize, so OnIconize decides between the tray and a plain minimised window.
void CMainFrame::OpenClose() {
    if (IsShown() && !IsIconized()) {
        Iconize(true);
        return;
    }
    // Restored before it is mapped, so the window manager maps it as a normal window.
    Iconize(false);
    Show();
    Raise();
}

int CMainFrame::OnTrayNotification(unsigned id, unsigned mouseMessage) {
    Trace(8, kTag, "CMainFrame::OnTrayNotification", kindEnter);
    const int result = tray_->HandleNotification(id, mouseMessage);
    TraceFormat(8, kTag, "%s %d", kindLeave, "CMainFrame::OnTrayNotification", result);
    return result;
}

// A hidden or minimised window is left as it is; bringing one back is the work of OpenClose.
void CMainFrame::BringToForeground() {
    if (IsShown() && !IsIconized()) Raise();
}

void CMainFrame::ShowTrayMenu(unsigned menuId) { trayHost_->ShowMenu(menuId); }

unsigned CMainFrame::FirstMenuCommand(unsigned menuId) {
    // The menu is built only to be looked at and belongs to no window, so it is freed here. The
    // result is 0 when there is no such menu or it holds only separators.
    std::unique_ptr<wxMenu> menu(BuildPopupMenu(menuId));
    if (!menu) return 0;
    for (wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator()) return CommandOf(item->GetId());
    return 0;
}

// Handled at once: OnCommand has run by the time this returns. The id goes through WxId because
// OnCommand turns it back with CommandOf.
void CMainFrame::SendCommand(unsigned command) {
    wxCommandEvent event(wxEVT_MENU, WxId(command));
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void CMainFrame::SetTrayTooltip(const std::string& text) {
    trayText_ = text;
    const int mode = doc_.Scheduler().GetTrafficMode();
    const std::int64_t limit = mode == 0 ? doc_.Settings().limits.LimitSuspend : doc_.Settings().limits.LimitCooperative;
    tray_->SetTooltip(TrayTooltip(mode, limit, doc_.Settings().columns.NumberFormat, text));
}

void CMainFrame::SetTrayIcon(int icon) {
    // The tick sets the icon every second: only a change reaches the tray.
    if (icon == tray_->Icon() && tray_->IsShown()) return;
    tray_->SetIcon(icon);
}

void CMainFrame::OnClipboardChanged() {
    if (!doc_.Settings().monitor.MonitorClipboard) return;
    view_->PasteUrl(true);
}

void CMainFrame::HandoffOpen(const std::string& argument) {
    if (openArgument_) openArgument_(argument);
    view_->SyncRows();
}

void CMainFrame::HandoffAddList(std::string_view queueText) {
    PlaySoundEventIfEnabled(doc_.Settings().program, "HalvoDlClipAdd");
    doc_.File().LoadQueue(queueText);
    view_->SyncRows();
}
