// Crashes as its second argument says, with its first argument as the program
// that shows the notice.
#include <string>

#include "app/crash/crash_handler.h"
#include "app/crash/crash_test.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    crash::CrashHandlerOptions options;
    options.noticeProgram = argv[1];
    crash::InstallCrashHandler(options);
    crash::RunCrashTest(argv[2]);
    return 2;
}
