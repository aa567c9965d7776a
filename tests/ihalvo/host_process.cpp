#include "tests/ihalvo/host_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "urllist/native_message.h"

extern char** environ;

namespace ihalvotest {

std::string Length(std::uint32_t length) {
    // The length goes out in the machine's own byte order, as native messaging asks; on a
    // little-endian machine 5 becomes 05 00 00 00.
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &length, 4);
    return bytes;
}

std::string Frame(const std::string& body) { return Length(static_cast<std::uint32_t>(body.size())) + body; }

HostRun RunHost(const std::string& host, const std::string& input, const std::string& folder,
                const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
    const std::string in = folder + "/host.in", out = folder + "/host.out", err = folder + "/host.err";
    // The temporary stream closes at the end of this statement, so the input is complete before
    // the host opens it.
    std::ofstream(in, std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argvText{host};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    HostRun run;
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    if (testsupport::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout)) {
        // A death by signal is reported the way a shell does it: signal 15 gives 143.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        kill(pid, SIGKILL);
        // Reaps the killed host, so nothing writes to the output any more when it is read.
        waitpid(pid, &status, 0);
    }
    const int fd = open(out.c_str(), O_RDONLY);
    std::string message;
    while (fd >= 0 && ReadNativeMessage(fd, message) == FrameStatus::Message) run.answers.push_back(message);
    if (fd >= 0) close(fd);
    run.err = testsupport::ReadFile(err);
    return run;
}

std::vector<std::string> ListRecords(const std::string& recordFile) {
    std::vector<std::string> lists;
    const std::string text = testsupport::ReadFile(recordFile);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t blank = text.find(' ', at), eol = text.find('\n', at);
        if (blank == std::string::npos || eol == std::string::npos) break;
        const std::size_t n = std::stoul(text.substr(blank + 1, eol - blank - 1));
        // Records of another kind are skipped by their length.
        if (text.compare(at, blank - at, "LIST") == 0) lists.push_back(text.substr(eol + 1, n));
        at = eol + 1 + n + 1;
    }
    return lists;
}

}  // namespace ihalvotest
