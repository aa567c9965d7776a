/*
 * Runs one child at a time and tracks it through pid_, which is positive from a successful start
 * until the child is reaped. Running, WaitExit and Stop all rely on Reap, which stores the exit
 * code and forgets the pid, so Stop signals only a child that has not been reaped here. The free
 * functions find a free loopback port, wait for a port to accept and locate programs.
 */
#include "tests/support/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/socket_io.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace testsupport {

ProcessRunner::~ProcessRunner()
{
    Stop();
}

bool ProcessRunner::Start(const std::string& program, const std::vector<std::string>& args,
                          const std::string& logPath, const EnvList& env, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (pid_ > 0 && Running())
        return fail("already running");
    logPath_ = logPath;
    int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0)
        return fail(ErrnoText(("opening " + logPath).c_str()));

    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        // The name is compared together with its '=', so setting PATH does not drop a variable
        // called PATHS.
        for (const auto& [name, value] : env)
            replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            envText.push_back(entry);
    }
    for (const auto& [name, value] : env)
        envText.push_back(name + "=" + value);
    // envp and argv hold pointers into envText and argText, so those vectors must be complete
    // before the pointers are taken and must live until the spawn call.
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The log descriptor is close-on-exec, but its copies on 1 and 2 are not, so they survive into
    // the program.
    posix_spawn_file_actions_adddup2(&actions, logFd, 1);
    posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    // Our sockets and pipes (the test servers') must not leak into the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    // Blocked and ignored signals are inherited across exec. An empty mask and default handling
    // let SIGTERM from Stop work whatever this process has set.
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int rc = program.find('/') != std::string::npos
                 ? posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data())
                 : posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(logFd);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (rc != 0)
        return fail("cannot start " + program + ": " + std::strerror(rc));
    pid_ = pid;
    exitCode_.reset();
    return true;
}

bool ProcessRunner::Reap(bool block)
{
    // Also keeps -1 away from waitpid, which would then collect any child of the test process.
    if (pid_ <= 0)
        return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // Zero comes only with WNOHANG and means that the child is still running.
    if (r == 0)
        return false;
    // A child ended by SIGTERM, signal 15, is stored as 143.
    if (r == pid_)
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;  // also when someone else reaped it (ECHILD): it is gone either way
    return true;
}

bool ProcessRunner::Running()
{
    return pid_ > 0 && !Reap(false);
}

bool ProcessRunner::WaitExit(ms timeout)
{
    auto deadline = Clock::now() + timeout;
    while (Running()) {
        if (Clock::now() >= deadline)
            return false;
        Pause(-1, ms(10));
    }
    return true;
}

void ProcessRunner::Stop(ms grace)
{
    if (!Running())
        return;
    kill(pid_, SIGTERM);
    if (WaitExit(grace))
        return;
    // The child cannot catch or ignore SIGKILL, so the blocking wait that follows has an end to
    // wait for.
    kill(pid_, SIGKILL);
    Reap(true);
}

std::string ProcessRunner::LogText() const
{
    return logPath_.empty() ? std::string() : ReadFile(logPath_);
}

int FreePort()
{
    int port = 0;
    int fd = ListenLoopback(&port, nullptr);
    if (fd < 0)
        return 0;
    // From here on another process may take the port, which is why LaunchPeer is prepared to try
    // again.
    close(fd);
    return port;
}

bool WaitForPort(int port, std::chrono::milliseconds timeout, ProcessRunner* watch)
{
    auto deadline = Clock::now() + timeout;
    for (;;) {
        int fd = ConnectLoopback(port, std::chrono::milliseconds(500));
        if (fd >= 0) {
            close(fd);
            return true;
        }
        // Tested after the attempt, so even a zero timeout gives one try.
        if ((watch && !watch->Running()) || Clock::now() >= deadline)
            return false;
        Pause(-1, std::chrono::milliseconds(20));
    }
}

std::string FindProgram(const std::string& name)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t to = path.find(':', from);
        if (to == std::string::npos)
            to = path.size();
        std::string dir = path.substr(from, to - from);
        // An empty PATH entry, which shells read as the current folder, is skipped.
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        from = to + 1;
    }
    return {};
}

}  // namespace testsupport
