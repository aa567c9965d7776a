// Opens one dialog of the program on its own, with a queue document in the
// user's store, for tests and screenshots: "options", "sounds", or "log" (a
// download whose log gets a line every 200 ms). Prints "OK" or "CANCEL" for
// the options dialog and ends when the dialog closes.
#include <wx/app.h>
#include <wx/timer.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/download.h"
#include "queue/halvo_doc.h"
#include "ui/log_window.h"
#include "ui/options_dialog.h"
#include "ui/sounds_dialog.h"

namespace {

class DemoApp : public wxApp {
public:
    bool OnInit() override {
        const std::string what = argc > 1 ? std::string(argv[1].utf8_str()) : "options";
        doc_ = std::make_unique<CHalvoDoc>();
        doc_->SetSaveSettingsOnExit(false);
        if (what == "log") return OpenLog();
        CallAfter([this, what] {
            if (what == "sounds") {
                CSoundsDialog dialog(nullptr);
                std::puts(dialog.ShowModal() == wxID_OK ? "OK" : "CANCEL");
            } else {
                COptionsDialog sheet(nullptr);
                std::puts(doc_->OnOptions(sheet) ? "OK" : "CANCEL");
            }
            std::fflush(stdout);
            ExitMainLoop();
        });
        return true;
    }
    int OnExit() override {
        doc_.reset();
        return 0;
    }

private:
    bool OpenLog() {
        doc_->ChangeSettings([this] { doc_->m_GeneralSettings.AutoStart = 0; });
        doc_->NewDownload("http://127.0.0.1:9/demo/file.bin");
        CDownload* d = doc_->GetDownload(0);
        CLogWindow::Toggle(*d, nullptr);
        SetExitOnFrameDelete(true);
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            ++lines_;
            if (CDownload* d = doc_->GetDownload(0))
                d->Log().AddFormat("Demo line %d", lines_ % 5 == 0 ? kindError : kindInfo, lines_);
        });
        timer_.Start(200);
        return true;
    }

    std::unique_ptr<CHalvoDoc> doc_;
    wxTimer timer_;
    int lines_ = 0;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(DemoApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
