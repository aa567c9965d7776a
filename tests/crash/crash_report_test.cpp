// Real failures of halvo-get (the hidden crash-test switch) and the reports
// they leave behind.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/crash/crash_handler.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ProcessRunner;
using testsupport::ReadFile;
using testsupport::TempDir;

std::string HalvoGetPath() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "app" / "halvo-get").string();
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Sections of one report, in their order.
const std::vector<std::string> kSections = {
    "Halvo failed. Please send this report",
    "|=====================================================\n|Halvo version 1.3.0 (build 157) error report\n"
    "|=====================================================\n",
    "\nOS Version: Linux ",
    "\nFile Versions:\n",
    "      halvo-get: 1.3.0.157\n",
    "          glibc: ",
    "      libsodium: ",
    "\nException code: ",
    "\nFault address:  ",
    "\nRegisters:\nRAX:",
    "\nRIP:",
    "\nCall stack:\n",
};

class CrashReport : public testing::Test {
protected:
    void SetUp() override {
        if (!crash::CrashHandlerAvailable())
            GTEST_SKIP() << "sanitizer build: the sanitizers own the fault signals, no crash handler here";
        ASSERT_TRUE(std::filesystem::exists(HalvoGetPath())) << HalvoGetPath();
        // The failures are wanted; their core files are not.
        struct rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    }

    testsupport::EnvList Env() const {
        return {{"HALVO_HOME", home_ / "data"},
                {"XDG_CONFIG_HOME", home_ / "config"},
                {"XDG_RUNTIME_DIR", home_ / "run"},
                {"DISPLAY", ""}};
    }

    // Runs halvo-get with the switch and answers its exit code.
    int Crash(const std::string& kind, const std::string& logName = "run.log") {
        ProcessRunner p;
        std::string error;
        EXPECT_TRUE(p.Start(HalvoGetPath(), {"--crash-test=" + kind}, home_ / logName, Env(), &error)) << error;
        if (!p.WaitExit(30s)) {
            p.Stop();
            ADD_FAILURE() << "halvo-get did not end";
            return -1;
        }
        log_ = p.LogText();
        return p.ExitCode().value_or(-1);
    }

    std::string ReportPath() const { return home_ / "data/Halvo.RPT"; }

    TempDir home_;
    std::string log_;
};

TEST_F(CrashReport, EachKindWritesACompleteReportAndEndsWithItsSignal) {
    const struct {
        std::string kind;
        int signal;
        std::string name;      // on the exception-code line
        std::string function;  // the function that failed, in the stack
    } cases[] = {
        {"segv", SIGSEGV, "C0000005 ACCESS_VIOLATION (signal 11 SIGSEGV", "HalvoCrashTestSegv"},
        {"abort", SIGABRT, "00000006 Aborted (signal 6 SIGABRT", "HalvoCrashTestAbort"},
        {"fpe", SIGFPE, "C0000094 INT_DIVIDE_BY_ZERO (signal 8 SIGFPE", "HalvoCrashTestFpe"},
        {"ill", SIGILL, "C000001D ILLEGAL_INSTRUCTION (signal 4 SIGILL", "HalvoCrashTestIll"},
        {"stack", SIGSEGV, "C00000FD STACK_OVERFLOW (signal 11 SIGSEGV", "HalvoCrashTestStack"},
        {"throw", SIGABRT, "00000006 Aborted (signal 6 SIGABRT", "HalvoCrashTestThrow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::filesystem::remove(ReportPath());
        EXPECT_EQ(Crash(c.kind), 128 + c.signal) << log_;

        const std::string report = ReadFile(ReportPath());
        std::size_t at = 0;
        for (const std::string& section : kSections) {
            const std::size_t found = report.find(section, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << section << "\n" << report;
            at = found + section.size();
        }
        EXPECT_NE(report.find("\nException code: " + c.name), std::string::npos) << report;
        const std::string stack = report.substr(report.find("\nCall stack:\n"));
        EXPECT_NE(stack.find("halvo-get+"), std::string::npos) << stack;
        EXPECT_NE(stack.find("  " + c.function + "+"), std::string::npos) << stack;
        EXPECT_EQ(report.back(), '\n');

        struct stat st{};
        ASSERT_EQ(stat(ReportPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // No display: the user is told on stderr.
        EXPECT_NE(log_.find("Error report (" + ReportPath() + ") generated."), std::string::npos) << log_;
    }
}

TEST_F(CrashReport, FaultAddressNamesTheFailingFunctionAndTheExceptionTextIsMasked) {
    EXPECT_EQ(Crash("segv"), 128 + SIGSEGV);
    std::string report = ReadFile(ReportPath());
    EXPECT_NE(report.find("Fault address:  "), std::string::npos);
    const std::string fault = report.substr(report.find("Fault address:  "));
    EXPECT_NE(fault.substr(0, fault.find('\n')).find("/halvo-get+"), std::string::npos) << fault;
    EXPECT_NE(fault.substr(0, fault.find('\n')).find("HalvoCrashTestSegv+"), std::string::npos) << fault;
    EXPECT_NE(report.find("Access address: 0000000000000000\n"), std::string::npos);

    std::filesystem::remove(ReportPath());
    EXPECT_EQ(Crash("throw"), 128 + SIGABRT);
    report = ReadFile(ReportPath());
    EXPECT_NE(report.find("Unhandled exception: crash test for ftp://user:********@example.invalid/file\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("secret"), std::string::npos);
}

TEST_F(CrashReport, ASecondCrashAppendsASecondReport) {
    EXPECT_EQ(Crash("abort", "first.log"), 128 + SIGABRT);
    const std::string first = ReadFile(ReportPath());
    EXPECT_EQ(Count(first, "error report\n"), 1);
    EXPECT_EQ(Crash("fpe", "second.log"), 128 + SIGFPE);
    const std::string both = ReadFile(ReportPath());
    ASSERT_EQ(both.compare(0, first.size(), first), 0) << "the first report was changed";
    EXPECT_EQ(Count(both, "error report\n"), 2);
    EXPECT_NE(both.find("INT_DIVIDE_BY_ZERO", first.size()), std::string::npos);
}

TEST_F(CrashReport, AnExistingReportFileIsMadePrivate) {
    ASSERT_TRUE(testsupport::WriteFile(ReportPath(), "older report\n"));  // 0644
    EXPECT_EQ(Crash("segv"), 128 + SIGSEGV);
    struct stat st{};
    ASSERT_EQ(stat(ReportPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(ReportPath()).rfind("older report\n", 0), 0u);
}

TEST_F(CrashReport, WithADisplayASeparateProgramShowsTheNotice) {
    // The notice program writes its argument where the test can see it.
    const std::string seen = home_ / "notice.txt";
    const std::string notice = home_ / "notice.sh";
    ASSERT_TRUE(testsupport::WriteFile(notice, "#!/bin/sh\necho \"$1\" > \"$NOTICE_OUT\"\n"));
    ASSERT_EQ(chmod(notice.c_str(), 0755), 0);

    ProcessRunner p;
    auto env = Env();
    for (auto& [name, value] : env)
        if (name == "DISPLAY") value = ":97";
    env.push_back({"NOTICE_OUT", seen});
    ASSERT_TRUE(p.Start(HALVO_CRASH_PROBE, {notice, "segv"}, home_ / "probe.log", env));
    ASSERT_TRUE(p.WaitExit(30s));
    EXPECT_EQ(p.ExitCode(), 128 + SIGSEGV);
    // The notice runs on after the failed process; wait for it (bounded).
    testsupport::WaitUntil([&] { return !ReadFile(seen).empty(); });
    EXPECT_EQ(ReadFile(seen), "--crash-notice=" + ReportPath() + "\n");
    EXPECT_EQ(p.LogText().find("Error report"), std::string::npos) << "told twice";
}

}  // namespace
