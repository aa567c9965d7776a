#pragma once
// CHalvoApp: the desktop program's application object. Its start-up decides
// whether this copy runs at all, runs the setup module when asked, stores the
// build and the program path, starts the trace, creates the document, the
// main window and the list, and opens the command-line argument.

#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

class CHalvoDoc;
class CMainFrame;
class WxUserInterface;
class ISoundPlayer;

class CHalvoApp : public wxApp {
public:
    CHalvoApp();
    ~CHalvoApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    // Opens one argument: a URL is added, a list imported, a queue file opened
    // (Default.dlq in the data folder when the text is empty).
    bool OpenCommandArgument(const std::string& text);
    const std::string& ProgramPath() const { return programPath_; }

private:
    void OnIdle(wxIdleEvent& event);
    // 1 when the setup module ran its export; shows "Service.dll not found" otherwise.
    int RunSetupModule(const char* exportName);
    // SIGTERM or SIGINT, from the GLib main context: ends the session.
    static int OnEndSignal(void* app);
    // Start-up ends without a window and the program with status 0 (the
    // argument went to the running copy, or one runs already).
    bool QuitAtOnce();

    std::string programPath_;
    std::unique_ptr<WxUserInterface> ui_;
    std::unique_ptr<ISoundPlayer> sounds_;
    std::unique_ptr<CHalvoDoc> doc_;
    CMainFrame* frame_ = nullptr;
    bool quitAtOnce_ = false;
    std::vector<unsigned> endSignalSources_;
};

wxDECLARE_APP(CHalvoApp);
