#include <wx/version.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/crash/crash_handler.h"
#include "app/crash/crash_test.h"
#include "app/desktop/halvo_app.h"
#include "platform/user_dirs.h"
#include "ui/crash_notice.h"

wxIMPLEMENT_APP_NO_MAIN(CHalvoApp);

int main(int argc, char** argv) {
    // The message box of a crash report, shown by a copy of its own.
    const std::string report = CrashNoticeArgument(argc, argv);
    if (!report.empty()) return RunCrashNotice(argc, argv, report);

    // The crash report before anything else runs; its notice is this program.
    crash::CrashHandlerOptions options;
    options.noticeProgram = platform::ExePath();
    crash::InstallCrashHandler(options);
    crash::SetLibraryVersion("wxWidgets", wxVERSION_NUM_DOT_STRING);

    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string crashTest = crash::TakeCrashTestSwitch(args);
    if (!crashTest.empty() && !crash::RunCrashTest(crashTest)) {
        std::fprintf(stderr, "halvo: unknown crash test %s\n", crashTest.c_str());
        return 2;
    }
    return wxEntry(argc, argv);
}
