#include "desktop/halvo_app.h"

#include <wx/msgdlg.h>

#include <glib-unix.h>
#include <signal.h>

#include <cstdlib>
#include <ctime>

#include "app/handoff/handoff_sender.h"
#include "app/language/language_modules.h"
#include "app/startup/startup_plan.h"
#include "engine/download.h"
#include "engine/sound_event.h"
#include "engine/user_interface.h"
#include "log/trace.h"
#include "text/format.h"
#include "text/message_text.h"
#include "platform/library_export.h"
#include "text/paths.h"
#include "platform/registry.h"
#include "net/traffic.h"
#include "platform/version.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/user_dirs.h"
#include "queue/download_folder.h"
#include "queue/halvo_doc.h"
#include "settings/download_folder_default.h"
#include "resources/strings.h"
#include "ui/download_notices.h"
#include "ui/main_frame.h"
#include "ui/toolkit_language.h"
#include "ui/ui_texts_dump.h"
#include "ui/wx_user_interface.h"
#ifdef HALVO_HAVE_CANBERRA
#include "ui/sound_player_canberra.h"
#endif


namespace {

constexpr const char* kTag = "****";
constexpr unsigned kLanguageResetText = 1071;  // the module did not load: English
constexpr unsigned kBusyText = 2208;           // the running copy did not take the argument
wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

std::string RootPath(const char* value) { return std::string(platform::kAppRootKey) + "\\" + value; }

}  // namespace

CHalvoApp::CHalvoApp() = default;
CHalvoApp::~CHalvoApp() = default;

int CHalvoApp::RunSetupModule(const char* exportName) {
    if (CallLibraryExport("Service.dll", exportName)) return 1;
    wxMessageBox(Wx(LoadText(1066)), Wx(LoadText(57344)), wxOK);
    return 0;
}

bool CHalvoApp::OnInit() {
    // The random seed, the program path and the command line as one text.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    programPath_ = platform::ExePath();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(ArgumentPath(std::string(argv[i].utf8_str())));
    const std::string argument = CommandLineText(args);

    // The toolkit's own texts (stock buttons, file dialogs) in the language
    // of the module chosen below, set before any thread runs.
    ApplyToolkitLanguage(StartupLocale());

    // /Setup and /UnSetup ran before the toolkit, in main.
    // A running copy takes a URL or a list; with OneInstance a second copy quits.
    // Either way this copy's work is done: it ends with status 0 and no window.
    const std::string handed = HandoffText(argument);
    if (!handed.empty()) {
        switch (HandoffSendOpenArgument(handed)) {
        case HandoffStatus::kTaken:
            return QuitAtOnce();
        case HandoffStatus::kBusy:
            // The running copy holds the queue: a second one must not start on it.
            wxMessageBox(Wx(MessageBoxText(FormatRuntime(LoadText(kBusyText).c_str(), handed.c_str()))),
                         Wx(LoadText(57344)), wxOK | wxICON_ERROR);
            return QuitAtOnce();
        case HandoffStatus::kNoWindow:
        case HandoffStatus::kFailed:
            break;
        }
    }
    // A copy started by a sender for its hand-off does not look for itself.
    const bool startedForHandoff = TakeStartedForHandoff();
    if (!startedForHandoff && RegReadInt(HkeyCurrentUser(), RootPath("Settings\\OneInstance"), 1) != 0 &&
        FindRunningInstance())
        return QuitAtOnce();

    // A new build runs the setup once; the program path for the hand-off.
    if (RegReadInt(HkeyCurrentUser(), RootPath("Build"), 0) != kVersionBuild) {
        RunSetupModule("Setup");
        RegWriteInt(HkeyCurrentUser(), RootPath("Build"), kVersionBuild);
    }
    RegWriteString(HkeyCurrentUser(), RootPath("ExePath"), programPath_);

    // The trace and its banner.
    ResetTrafficTotals();
    TraceInit();
    const std::string rule(65, '=');
    Trace(1, kTag, rule, kindInfo);
    TraceFormat(1, kTag, "%s started. Now is %s", kindInfo, VersionText().c_str(),
                FormatLocalTime("%d/%m/%Y %H:%M:%S", std::time(nullptr)).c_str());
    Trace(1, kTag, rule, kindInfo);

    // The language module; the toolkit's own texts follow it.
    const bool languageLoaded = SelectStartupLanguage();
    ApplyToolkitLanguage(LanguageModules().CurrentLocale());
    if (!languageLoaded)
        wxMessageBox(Wx(LoadText(kLanguageResetText)), Wx(LoadText(57344)), wxOK | wxICON_ERROR);

    ui_ = std::make_unique<WxUserInterface>();
    SetUserInterface(ui_.get());
#ifdef HALVO_HAVE_CANBERRA
    sounds_ = std::make_unique<CanberraSoundPlayer>();
    SetSoundPlayer(sounds_.get());
#endif

    // The document, the main window and the list.
    doc_ = std::make_unique<CHalvoDoc>();
    // New downloads go to the desktop's download folder until another is chosen.
    const std::string stored = doc_->GetUrlSettings().StoreIn;
    const std::string storeIn = StartupStoreIn(stored, DesktopDownloadFolder(), platform::HomeDir());
    if (storeIn != stored) {
        platform::CreateFolders(storeIn, 0755);
        doc_->RememberFolder(storeIn);
    }
    frame_ = new CMainFrame(*doc_);
    SetTopWindow(frame_);
    frame_->SetArgumentOpener([this](const std::string& text) { return OpenCommandArgument(text); });
    // A desktop session ends programs with SIGTERM: that is File -> Exit, also
    // while a dialog or a question is up. GLib takes the signal and runs the
    // handler from the main loop, and from the loop of any dialog too (the
    // toolkit's own signal handling is lost once a modal dialog's loop has run).
    for (int signal : {SIGTERM, SIGINT})
        endSignalSources_.push_back(g_unix_signal_add(signal, &CHalvoApp::OnEndSignal, this));
    ui_->SetOwner(frame_);
    ui_->SetView(frame_->GetView());
    // The desktop notices live as long as the window they look at.
    notices_ = std::make_unique<CDownloadNotices>(*doc_, *frame_);
    ui_->SetNotices(notices_.get());
    frame_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame_) {
            ui_->SetNotices(nullptr);
            notices_.reset();
        }
        event.Skip();
    });
    Bind(wxEVT_IDLE, &CHalvoApp::OnIdle, this);

    // The argument, or the default queue. A link or a list given at the start
    // (the desktop entry's %U) joins the default queue, as it joins a running
    // copy's, so that its rows are still there at the next start.
    const OpenPlan::Kind kind = PlanOpenArgument(argument, std::string()).kind;
    const bool intoDefault = kind == OpenPlan::AddUrl || kind == OpenPlan::ImportList;
    if ((intoDefault && !OpenCommandArgument(std::string())) || !OpenCommandArgument(argument)) {
        frame_->Destroy();
        frame_ = nullptr;
        return false;
    }
    frame_->ShowAtStart();
    DumpUiTexts(frame_, frame_->GetView());

    // The start sound, once the window shows.
    PlaySoundEventIfEnabled(doc_->Settings().program, "HalvoStart");
    return true;
}

int CHalvoApp::OnEndSignal(void* app) {
    auto* self = static_cast<CHalvoApp*>(app);
    Trace(1, kTag, "End signal: the session ends", kindInfo);
    CMainFrame* frame = self->frame_;
    if (frame && wxTopLevelWindows.Find(frame) && !frame->IsBeingDeleted()) frame->EndSession();
    return G_SOURCE_CONTINUE;
}

bool CHalvoApp::OpenCommandArgument(const std::string& text) {
    std::string folder = platform::DataDir();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const OpenPlan plan = PlanOpenArgument(text, folder);
    switch (plan.kind) {
    case OpenPlan::AddUrl:
        doc_->NewDownload(plan.path.c_str());
        frame_->GetView()->SyncRows();
        return true;
    case OpenPlan::ImportList:
        doc_->File().ImportList(FullPath(plan.path));
        frame_->GetView()->SyncRows();
        return true;
    case OpenPlan::Invalid:
        wxMessageBox(Wx(LoadText(1048)), Wx(LoadText(57344)), wxOK | wxICON_ERROR);
        return false;
    case OpenPlan::OpenQueue:
        break;
    }
    if (plan.createEmpty && !platform::FileExists(plan.path))
        platform::WriteFileAtomically(plan.path, std::string(), 0600);
    return frame_->OpenDocument(plan.path, false);
}

void CHalvoApp::OnIdle(wxIdleEvent& event) {
    if (doc_ && frame_) doc_->Commands().GetStates();
    event.Skip();
}

bool CHalvoApp::QuitAtOnce() {
    quitAtOnce_ = true;
    return true;
}

int CHalvoApp::OnRun() { return quitAtOnce_ ? 0 : wxApp::OnRun(); }

int CHalvoApp::OnExit() {
    for (unsigned source : endSignalSources_) g_source_remove(source);
    endSignalSources_.clear();
    if (ui_) ui_->SetView(nullptr);
    // The main window and its list go before the document they show.
    DeletePendingObjects();
    frame_ = nullptr;
    doc_.reset();  // saves the settings, plays the exit sound, ends the downloads
    SetUserInterface(nullptr);
#ifdef HALVO_HAVE_CANBERRA
    SetSoundPlayer(nullptr);
#endif
    TraceShutdown();
    return wxApp::OnExit();
}
