// ihalvo: the browsers' native-messaging host carrying the URL list object,
// and its registration with the browsers of the user.
//
//   ihalvo [ORIGIN...]   serve the browser's messages on standard input and
//                        output (the browsers pass the caller's origin or the
//                        manifest's path and the add-on id as arguments)
//   ihalvo --register    write the host's manifests for Chromium, Chrome, Firefox
//   ihalvo --unregister  remove them

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/handoff/handoff_sender.h"
#include "text/format.h"
#include "platform/user_dirs.h"
#include "resources/strings.h"
#include "urllist/host_manifests.h"
#include "urllist/native_host.h"
#include "urllist/url_list.h"

namespace {

int Register() {
    std::vector<std::string> written, failures;
    const bool all = RegisterNativeHost(platform::ExePath(), &written, &failures);
    for (const std::string& path : written)
        std::printf("%s\n", FormatRuntime(LoadText(2204).c_str(), path.c_str()).c_str());
    for (const std::string& failure : failures)
        std::fprintf(stderr, "%s\n", FormatRuntime(LoadText(2205).c_str(), failure.c_str()).c_str());
    return all ? 0 : 1;
}

int Unregister() {
    std::vector<std::string> removed;
    UnregisterNativeHost(&removed);
    for (const std::string& path : removed)
        std::printf("%s\n", FormatRuntime(LoadText(2206).c_str(), path.c_str()).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--register") == 0) return Register();
    if (argc == 2 && std::strcmp(argv[1], "--unregister") == 0) return Unregister();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s\n", LoadText(2207).c_str());
        return 0;
    }
    // Add turns the program start on for good, before its first hand-off.
    CUrlList urlList([](const std::string& queueText) {
        SetStartIfAbsent(true);
        const HandoffListResult sent = HandoffSendListInBlocks(queueText);
        UrlListAnswer answer;
        answer.result = sent.status == HandoffStatus::kTaken ? S_OK : E_FAIL;
        answer.taken = sent.linesTaken;
        answer.notTaken = sent.linesNotTaken;
        answer.busy = sent.status == HandoffStatus::kBusy;
        return answer;
    });
    return RunNativeHost(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, urlList);
}
