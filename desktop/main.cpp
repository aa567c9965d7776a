#include <wx/version.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/crash/crash_handler.h"
#include "app/crash/crash_test.h"
#include "desktop/halvo_app.h"
#include "app/startup/startup_plan.h"
#include "platform/library_export.h"
#include "platform/user_dirs.h"
#include "resources/strings.h"
#include "ui/crash_notice.h"

wxIMPLEMENT_APP_NO_MAIN(CHalvoApp);

namespace {

// "/Setup" and "/UnSetup" need no window: they run before the toolkit, so
// that they work without a display too (a terminal over SSH, a package script).
int RunSetupExport(const char* exportName) {
    if (CallLibraryExport("Service.dll", exportName)) return 0;
    std::fprintf(stderr, "halvo: %s\n", LoadText(1066).c_str());
    return 1;
}

}  // namespace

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
    switch (FindSetupSwitch(CommandLineText(args))) {
    case SetupSwitch::UnSetup: return RunSetupExport("UnSetup");
    case SetupSwitch::Setup: return RunSetupExport("Setup");
    case SetupSwitch::None: break;
    }
    return wxEntry(argc, argv);
}
