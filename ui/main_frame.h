#pragma once
// CMainFrame: the program's one main window around the download list, with
// the menu bar, toolbar and status bar; it hides instead of minimising, can
// make the close button minimise, remembers its place and bars, and owns the
// document commands (new, open, save, import, merge, recent files).

#include <wx/frame.h>
#include <wx/timer.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "app/handoff/handoff_receiver.h"
#include "ui/halvo_view.h"
#include "ui/logic/recent_files.h"
#include "ui/logic/window_place_rule.h"
#include "ui/tray/tray_icon.h"

class CClipboardMonitor;
class CFindBar;
class CWxTrayHost;

class CHalvoDoc;
class wxToolBar;
class wxStatusBar;

class CMainFrame : public wxFrame, public IViewHost, public IHandoffTarget, public ITrayWindow {
public:
    explicit CMainFrame(CHalvoDoc& doc);
    ~CMainFrame() override;

    CHalvoView* GetView() const { return view_; }
    CHalvoDoc& GetDocument() const { return doc_; }

    // Shows the window as the settings say (hidden when minimised at start).
    void ShowAtStart();
    // Opens a queue file as the document (asking to save the current one
    // first); false when it could not be opened.
    bool OpenDocument(const std::string& path, bool ask = true);
    bool NewDocument(bool ask = true);
    // File -> Exit: closes the window even when the close button minimises.
    void Exit();
    // The end a desktop session asks for (SIGTERM, SIGINT): saved as the exit
    // rules save, then closed without a question.
    void EndSession();
    // The document's title changed: the window caption follows.
    void UpdateTitle();
    // Makes a language module current (stored as the choice) and renews the
    // menu bar, the list headers and the status text; false when it does not
    // load, with the message shown and the module in force kept.
    bool SetLangDll(const std::string& module);
    // What a URL, list or queue file handed over by another copy does: the
    // program's own opening of a command-line argument.
    void SetArgumentOpener(std::function<bool(const std::string&)> open) { openArgument_ = std::move(open); }

    // ---- IViewHost
    void SetTrayTooltip(const std::string& text) override;
    void SetTrayIcon(int icon) override;
    void PostExitCommand() override;

    // ---- IHandoffTarget: what other copies and the browser hand over
    void HandoffOpen(const std::string& argument) override;
    void HandoffAddList(std::string_view queueText) override;

    // ---- ITrayWindow
    void BringToForeground() override;
    void ShowTrayMenu(unsigned menuId) override;
    unsigned FirstMenuCommand(unsigned menuId) override;
    void SendCommand(unsigned command) override;

    // The tray icon's callback (message 1027): 1 when the icon handled it.
    int OnTrayNotification(unsigned id, unsigned mouseMessage);
    // "Open/close": hides a shown window, shows a hidden or minimised one.
    void OpenClose();
    const CTrayIcon& Tray() const { return *tray_; }

private:
    void CreateBars();
    void LoadMenus();
    void RestorePlacement();
    void SavePlacement();
    void RefreshStatusPanes();
    void RebuildRecentMenu();
    bool IsEnabled(unsigned command);
    bool IsChecked(unsigned command, bool& checkable);

    void OnCommand(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnIconize(wxIconizeEvent& event);
    void OnStatusTimer(wxTimerEvent& event);
    void OnLanguageCommand(unsigned command);
    // A window hidden in the tray comes back (minimised) when the tray has
    // gone, so that it can always be reached.
    void KeepReachable();
    void OnClipboardChanged();

    // Document commands (main_frame_file.cpp).
    bool SaveModified();
    bool SaveDocument(bool askName);
    void ImportList();
    void Merge();
    void OpenRecent(int index);

    CHalvoDoc& doc_;
    std::function<bool(const std::string&)> openArgument_;
    CHalvoView* view_ = nullptr;
    CFindBar* findBar_ = nullptr;
    std::string trayText_;  // the queue's last tooltip text, below the mode's line
    wxToolBar* toolbar_ = nullptr;
    wxTimer statusTimer_;
    CRecentFiles recent_;
    wxMenu* fileMenu_ = nullptr;
    int recentPosition_ = -1;  // where the recent files go in the File menu
    int recentShown_ = 0;
    bool minimizeAtStart_ = false;
    bool exiting_ = false;
    PlaceRect place_;  // where the window opens, in logical pixels
    std::time_t startTime_;
    // The host before the icon: the icon removes itself through it.
    std::unique_ptr<CWxTrayHost> trayHost_;
    std::unique_ptr<CTrayIcon> tray_;
    std::unique_ptr<CHandoffReceiver> receiver_;
    std::unique_ptr<CClipboardMonitor> clipboard_;
};
