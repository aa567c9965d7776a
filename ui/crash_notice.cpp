/*
 * Finds the report path among the arguments and shows the notice in a message box, or on stderr
 * when the toolkit cannot start.
 */
#include "ui/crash_notice.h"

#include <wx/init.h>
#include <wx/msgdlg.h>

#include <cstring>

#include "app/crash/crash_handler.h"
#include "resources/strings.h"
#include "ui/wx_text.h"

std::string CrashNoticeArgument(int argc, char** argv) {
    // sizeof counts the closing zero, so the prefix compared and skipped is 16 - 1 = 15
    // characters.
    static const char kPrefix[] = "--crash-notice=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kPrefix, sizeof kPrefix - 1) == 0) return argv[i] + sizeof kPrefix - 1;
    return std::string();
}

int RunCrashNotice(int argc, char** argv, const std::string& reportPath) {
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "%s\n", crash::CrashNoticeText(reportPath).c_str());
        return 1;
    }
    wxMessageBox(Wx(crash::CrashNoticeText(reportPath)), Wx(LoadText(57344)), wxOK | wxICON_ERROR);
    return 0;
}
