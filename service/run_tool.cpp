/*
 * Finds a tool in PATH and runs it silently, reporting whether it exited with code 0. FindInPath
 * gives the full path, posix_spawn starts it, and a pid descriptor makes the wait able to time
 * out. A started child is waited for on each path, also after a kill.
 */
#include "service/run_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.h"

extern char** environ;

namespace {

std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // The <= lets an empty last entry count: "/usr/bin:" has size 9, so a second pass starts at 9
    // with an empty folder, searched as ".".
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        const std::string file = (dir.empty() ? "." : dir) + "/" + name;
        // Folders can pass the X_OK test too, so they are ruled out separately.
        if (access(file.c_str(), X_OK) == 0 && !platform::IsDirectory(file)) return file;
        start = end + 1;
    }
    return std::string();
}

}  // namespace

bool RunToolIfInstalled(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    const std::string program = FindInPath(args[0]);
    if (program.empty()) return false;
    std::vector<char*> argv;
    // The pointers borrow the texts of args, which outlives the call; the list has to end with a
    // null pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;

    // A bounded wait on the child's pid descriptor: these tools finish in well
    // under a second; one that hangs is killed.
    bool ended = false;
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd ready{pidfd, POLLIN, 0};
        int n;
        while ((n = poll(&ready, 1, 20000)) < 0 && errno == EINTR) {
        }
        // The descriptor turns readable when the child ends. 0 is the time-out and a negative n an
        // error; both lead to the kill.
        ended = n > 0;
        close(pidfd);
    } else {
        ended = true;  // no pid descriptors (old kernel): wait without a bound
    }
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    // Needed after SIGKILL as well, or the child would stay a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
