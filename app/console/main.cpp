/*
 * Installs the crash handler before anything else, deals with a crash-test switch if there is one,
 * then hands the arguments to RunHalvoGet, whose result becomes the exit status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/console/console_app.h"
#include "app/crash/crash_handler.h"
#include "app/crash/crash_test.h"

int main(int argc, char** argv) {
    crash::InstallCrashHandler();
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string crashTest = crash::TakeCrashTestSwitch(args);
    if (!crashTest.empty() && !crash::RunCrashTest(crashTest)) {
        std::fprintf(stderr, "halvo-get: unknown crash test %s\n", crashTest.c_str());
        return 2;
    }
    return RunHalvoGet(args);
}
