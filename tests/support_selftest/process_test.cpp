/*
 * Runs real shell commands through ProcessRunner and checks what a test can observe: output, exit
 * code, inherited descriptors and how a child is stopped. The last test covers the port helpers,
 * which tell a listening port from a merely bound one and one process's listener from another's.
 * Log files go to a temporary folder declared before the runner, so the runner is destroyed first.
 */
#include "tests/support/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/peer_launch.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;

bool Gone(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(ProcessRunner, CapturesOutputEnvironmentAndExitCode)
{
    TempDir dir;
    ProcessRunner p;
    std::string error;
    // Standard output and standard error share one log, in the order written. The variable shows
    // that the extra environment reaches the child.
    ASSERT_TRUE(p.Start("sh", {"-c", "echo out; echo err >&2; echo \"v=$HALVO_X\"; exit 3"}, dir / "log",
                        {{"HALVO_X", "42"}}, &error))
        << error;
    ASSERT_TRUE(p.WaitExit(5s));
    EXPECT_EQ(p.ExitCode(), 3);
    EXPECT_EQ(p.LogText(), "out\nerr\nv=42\n");
}

TEST(ProcessRunner, ChildInheritsNoSocketOfTheTest)
{
    ScriptedServer server;  // holds a listening socket in this process
    TempDir dir;
    ProcessRunner p;
    // $$ is the shell's own pid, so the loop lists the shell's descriptors. On Linux a socket's
    // link reads "socket:[number]", which is what the check looks for.
    ASSERT_TRUE(p.Start("sh", {"-c", "for f in /proc/$$/fd/*; do readlink $f; done"}, dir / "log"));
    ASSERT_TRUE(p.WaitExit(5s));
    EXPECT_EQ(p.LogText().find("socket:"), std::string::npos) << p.LogText();
}

TEST(ProcessRunner, StopEndsTheChildEvenWhenItIgnoresSigterm)
{
    TempDir dir;
    struct Case {
        const char* command;
        int exitCode;
    };
    // A child ended by a signal reports 128 plus its number: 128 + 15 = 143 for SIGTERM, 128 + 9 =
    // 137 for SIGKILL. An ignored signal stays ignored across exec, so the second sleep survives
    // SIGTERM and has to be killed.
    for (const Case& c : {Case{"echo ready; exec sleep 30", 128 + SIGTERM},
                          Case{"trap '' TERM; echo ready; exec sleep 30", 128 + SIGKILL}}) {
        SCOPED_TRACE(c.command);
        ProcessRunner p;
        ASSERT_TRUE(p.Start("sh", {"-c", c.command}, dir / std::to_string(c.exitCode)));
        pid_t pid = p.Pid();
        // Waits up to 500 * 10 ms = 5 seconds for "ready". The trap is set before that word is
        // printed, so Stop cannot arrive ahead of it.
        for (int i = 0; i < 500 && p.LogText().empty(); ++i)
            usleep(10000);
        ASSERT_TRUE(p.Running());
        auto start = std::chrono::steady_clock::now();
        p.Stop(300ms);
        // Well below the 30 seconds of sleep, so passing means that the child was stopped and did
        // not finish by itself.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
        EXPECT_EQ(p.ExitCode(), c.exitCode);
        EXPECT_TRUE(Gone(pid));
        p.Stop();  // again: nothing left to stop
    }
}

TEST(ProcessRunner, ReportsAProgramThatCannotStart)
{
    TempDir dir;
    ProcessRunner p;
    std::string error;
    EXPECT_FALSE(p.Start("/nonexistent/halvo-peer", {}, dir / "log", {}, &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    // Here the program exists but the log's folder does not, which must fail the start as well.
    EXPECT_FALSE(p.Start("sh", {}, "/nonexistent/dir/log", {}, &error));
    EXPECT_FALSE(p.Running());
}

TEST(ProcessRunner, PortWaitsSeeOnlyListeners)
{
    ScriptedServer server;
    EXPECT_TRUE(WaitForPort(server.Port(), 1s));
    // A port held bound but not listening: no other program can take it
    // meanwhile, as one might a port that was only found free.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    // The port is left at 0, so the kernel picks one at bind; getsockname then writes the choice
    // back into address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int closed = ntohs(address.sin_port);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitForPort(closed, 300ms));
    // The wait should give up near its 300 ms; the wider limit leaves room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    close(holder);

    // A stranger on the port is not the child listening there.
    TempDir dir;
    ProcessRunner p;
    ASSERT_TRUE(p.Start("sleep", {"30"}, dir / "log"));
    // The scripted server listens in this process, so the same port gives false for the child's
    // pid and true for our own.
    EXPECT_FALSE(ProcessListensOn(p.Pid(), server.Port()));
    EXPECT_TRUE(ProcessListensOn(getpid(), server.Port()));
}

}  // namespace
}  // namespace testsupport
