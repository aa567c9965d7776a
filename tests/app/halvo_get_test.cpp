// halvo-get end to end: the real binary against nginx on loopback.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/checksum.h"
#include "engine/pieces/part_map.h"
#include "tests/support/ftp_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_ca.h"
#include "tests/support/test_files.h"
#include "tests/support/test_seed.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using testsupport::NginxServer;
using testsupport::ProcessRunner;
using testsupport::ReadFile;
using testsupport::TempDir;

// The binary lands in <build>/app beside <build>/tests of this test.
std::string HalvoGetPath() {
    // HALVO_GET overrides the derived path. Otherwise two parent steps lead from the test binary
    // to the build folder: /b/tests/t gives /b, then /b/app/halvo-get. If the link can't be read,
    // the result is the relative app/halvo-get, which SetUp then looks for.
    if (const char* p = std::getenv("HALVO_GET")) return p;
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "app" / "halvo-get").string();
}

// Gives each test its own home folder, with settings, data and downloads below it. Start launches
// the binary in that environment and returns while it runs, for tests that send signals. RunToEnd
// builds on Start, waits for the end, and leaves the output in last_log_ and the exit status as
// its result.
class HalvoGet : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing binary is
        // reported once and not as a series of odd exit codes.
        ASSERT_TRUE(std::filesystem::exists(HalvoGetPath())) << HalvoGetPath() << " is not built";
        out_ = home_ / "out";
        std::filesystem::create_directories(out_);
        for (const char* d : {"config", "data", "run"})
            std::filesystem::create_directories(home_ / d);
        // The download logs go to the trace file, shown when a test fails.
        ASSERT_TRUE(testsupport::WriteFile(
            home_ / "config/Halvo/registry.reg",
            "Halvo Settings Store 1\r\n[Software\\Korvel\\Halvo\\Debug]\r\n"
            "\"Level  1\"=dword:00000001\r\n\"Level  2\"=dword:00000001\r\n; end\r\n"));
    }

    void TearDown() override {
        // home_ is removed only when the fixture is destroyed, after TearDown, so the trace file
        // can still be read here.
        if (HasFailure()) std::cerr << "trace:\n" << ReadFile(home_ / "data/Halvo.log");
    }

    // Points every folder the program takes from its environment into home_, so a run neither
    // reads nor changes the settings of the user who runs the tests.
    testsupport::EnvList Env() const {
        return {{"XDG_CONFIG_HOME", home_ / "config"},
                {"XDG_DATA_HOME", home_ / "data"},
                {"HALVO_HOME", home_ / "data"},
                {"XDG_RUNTIME_DIR", home_ / "run"}};
    }

    // Starts halvo-get with args; its output goes to a log of its own. With
    // openFiles, under that limit of open descriptors (ulimit -n).
    void Start(ProcessRunner& p, std::vector<std::string> args, int openFiles = 0) {
        // These go before the test's own arguments, so a "--" in those can't turn them into
        // inputs.
        args.insert(args.begin(), {"-d", out_, "--set", "TryDelay=0"});
        std::string program = HalvoGetPath();
        if (openFiles > 0) {
            // With sh -c the first argument after the script becomes $0 and the rest "$@", so the
            // program's path goes right behind the script. exec replaces the shell and keeps its
            // process id, so signals and the exit status belong to halvo-get itself. The limit
            // holds for that process and not for the test.
            args.insert(args.begin(), {"-c", "ulimit -n " + std::to_string(openFiles) +
                                                 " && exec \"$0\" \"$@\"",
                                       program});
            program = "/bin/sh";
        }
        std::string error;
        // The counter gives each start a log of its own, run1.log, run2.log and so on, so a second
        // run in the same test doesn't mix its output with the first.
        ASSERT_TRUE(p.Start(program, args, home_ / ("run" + std::to_string(++runs_) + ".log"),
                            Env(), &error))
            << error;
    }

    // Returns the exit status, or -1 when the run outlasts the limit or has no exit code. After a
    // timeout last_log_ still holds the text of the previous run; the output of the stuck one is
    // in the failure message.
    int RunToEnd(std::vector<std::string> args, std::chrono::milliseconds limit = 60s,
                 int openFiles = 0) {
        ProcessRunner p;
        Start(p, std::move(args), openFiles);
        if (!p.WaitExit(limit)) {
            p.Stop();
            ADD_FAILURE() << "halvo-get did not end:\n" << p.LogText();
            return -1;
        }
        last_log_ = p.LogText();
        return p.ExitCode().value_or(-1);
    }

    // Waits (bounded) until the file exists with more than minBytes.
    bool WaitForPartial(const std::string& path, std::int64_t minBytes) {
        // A file that doesn't exist yet sets ec and counts as "not yet", so waiting may begin
        // before the program has created it.
        return testsupport::WaitUntil([&] {
            std::error_code ec;
            auto size = std::filesystem::file_size(path, ec);
            return !ec && static_cast<std::int64_t>(size) > minBytes;
        });
    }

    // Matches don't overlap: the search goes on behind the end of the last one. A pattern that
    // begins and ends with CR LF therefore misses a line directly after a match, which is no
    // problem for _IsOk, as a Url line follows it.
    static int CountMatches(const std::string& text, const std::string& pattern) {
        std::regex re(pattern);
        return static_cast<int>(std::distance(
            std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
    }

    TempDir home_{"halvo-get-test"};
    std::string out_;
    std::string last_log_;
    int runs_ = 0;
};

// Each file has its own seed, so data written to the wrong name would show in the comparison at
// the end.
TEST_F(HalvoGet, KilledRunResumesFromItsQueueWithRanges) {
    NginxServer web;
    // At 100k a second a file of 200000 bytes takes about two seconds, so a kill soon after 50000
    // bytes lands in the middle of the transfer.
    web.AddServerConfig("location /slow/ { limit_rate 100k; }");
    std::vector<std::string> bodies;
    for (int i = 0; i < 20; ++i)
        bodies.push_back(web.PutRandomFile("slow/f" + std::to_string(i) + ".bin", 200000,
                                           static_cast<std::uint32_t>(i + 1)));
    ASSERT_TRUE(web.Start());
    std::string list;
    for (int i = 0; i < 20; ++i) list += web.Url("/slow/f" + std::to_string(i) + ".bin") + "\n";
    const std::string lst = home_ / "urls.lst";
    const std::string queue = home_ / "Q.dlq";
    ASSERT_TRUE(testsupport::WriteFile(lst, list));

    {
        ProcessRunner first;
        // With ten slots for twenty files, half of the downloads are still waiting at the kill, so
        // the queue has to carry both started and untouched rows.
        Start(first, {"-q", queue, "--set", "MaxActive=10", lst});
        ASSERT_TRUE(WaitForPartial(out_ + "/f0.bin", 50000)) << first.LogText();
        // SIGKILL can't be caught, so whatever the second run knows must have been on disk before
        // this moment.
        kill(first.Pid(), SIGKILL);
        ASSERT_TRUE(first.WaitExit(5s));
    }
    ASSERT_TRUE(std::filesystem::exists(queue));
    // Exactly read and write for the owner, 0600: group and others get no access to the queue.
    EXPECT_EQ(std::filesystem::status(queue).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Measured after the process is gone, so the size can't grow any more and can be used in the
    // Range pattern below.
    const std::int64_t partial = static_cast<std::int64_t>(std::filesystem::file_size(out_ + "/f0.bin"));
    ASSERT_LT(partial, 200000);

    // No list this time: the addresses come from the queue alone.
    EXPECT_EQ(RunToEnd({"-q", queue, "--set", "MaxActive=10"}), 0) << last_log_;
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(ReadFile(out_ + "/f" + std::to_string(i) + ".bin") == bodies[i]) << "file " << i;

    // From its length when the queue was saved after its first byte; else it
    // is known by its date, and its last byte is asked again.
    const std::string log = web.AccessLog();
    // With 60000 bytes on disk, for example, the pattern accepts a request from 60000 or from
    // 59999.
    EXPECT_GE(CountMatches(log, "GET /slow/f0\\.bin HTTP/1\\.[01]\" 206 [0-9]+ range=\"bytes=(" +
                                    std::to_string(partial) + "|" + std::to_string(partial - 1) + ")-\""),
              1)
        << log;
    // Every partial file of the first run was resumed, not fetched again whole.
    EXPECT_GE(CountMatches(log, "\" 206 "), 10) << log;
    const std::string saved = ReadFile(queue);
    EXPECT_EQ(CountMatches(saved, "\r\n_IsOk=1\r\n"), 20) << saved;
}

// Rows added while the run goes on (an FTP wildcard's files) and the final
// states of those that end are in the queue file within a tick, so a kill -9
// loses none of them.
TEST_F(HalvoGet, RowsAddedAndEndedDuringARunAreSavedAtOnce) {
    // 4000000 bytes at 20k a second take over three minutes, so the big file keeps the run alive
    // long after the three small FTP files have ended.
    NginxServer web;
    web.AddServerConfig("location /slow/ { limit_rate 20k; }");
    web.PutRandomFile("slow/big.bin", 4000000);
    ASSERT_TRUE(web.Start());
    testsupport::FtpServer ftp;
    for (const char* name : {"a", "b", "c"}) ftp.PutRandomFile(std::string("pub/set/") + name + ".zip", 2000);
    ASSERT_TRUE(ftp.Start());
    const std::string queue = home_ / "Q.dlq";

    ProcessRunner p;
    Start(p, {"-q", queue, "--set", "MaxActive=3", web.Url("/slow/big.bin"), ftp.Url("/pub/set/*.zip", true)});
    std::string saved;
    // The pattern wants _IsOk=1 directly before the Url line, which ties the state to that very
    // row. The queue is read afresh on each try, while the program is still running.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        saved = ReadFile(queue);
        return CountMatches(saved, "_IsOk=1\r\nUrl=ftp://[^\r]*/pub/set/[abc]\\.zip\r\n") == 3;
    })) << saved << p.LogText();
    // If the run had ended by itself, the rows could have been saved at exit, and the test would
    // prove nothing about saving on the way.
    ASSERT_TRUE(p.Running()) << "the slow download ended first: " << p.LogText();
    kill(p.Pid(), SIGKILL);
    ASSERT_TRUE(p.WaitExit(5s));

    saved = ReadFile(queue);
    EXPECT_EQ(CountMatches(saved, "_IsOk=1\r\nUrl=ftp://[^\r]*/pub/set/[abc]\\.zip\r\n"), 3) << saved;
    // The unfinished download must be in the queue too, once and as not done, or the next run
    // would forget it.
    EXPECT_EQ(CountMatches(saved, "_IsOk=0\r\nUrl=" + web.Url("/slow/big.bin") + "\r\n"), 1) << saved;
}

// The server names the file as the queue of -q: the data goes to a free
// name, the queue stays a queue and records whose file that is.
// A download that ends hands its slot to the next waiting one at once, not
// at the next one-second tick; with --keep-alive they share one connection.
TEST_F(HalvoGet, ShortDownloadsFollowEachOtherAtOnce) {
    NginxServer web;
    constexpr int kFiles = 20;
    std::vector<std::string> bodies;
    for (int i = 0; i < kFiles; ++i)
        bodies.push_back(web.PutRandomFile("s/f" + std::to_string(i), 5000, static_cast<std::uint32_t>(i + 1)));
    ASSERT_TRUE(web.Start());
    std::string list;
    for (int i = 0; i < kFiles; ++i) list += web.Url("/s/f" + std::to_string(i)) + "\n";
    const std::string lst = home_ / "urls.lst";
    ASSERT_TRUE(testsupport::WriteFile(lst, list));
    const auto start = std::chrono::steady_clock::now();
    // A single slot forces the downloads to run one after another, so any pause between them adds
    // up twenty times in the measured time.
    ASSERT_EQ(RunToEnd({"--set", "MaxActive=1", "--keep-alive", lst}), 0) << last_log_;
    const auto took = std::chrono::steady_clock::now() - start;
    // One tick a download would be 20 s; at once, well within 5.
    EXPECT_LT(took, 5s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    for (int i = 0; i < kFiles; ++i) EXPECT_TRUE(ReadFile(out_ + "/f" + std::to_string(i)) == bodies[i]) << i;
    const std::string access = web.AccessLogWith("/s/f" + std::to_string(kFiles - 1) + " ");
    EXPECT_EQ(CountMatches(access, "HTTP/1\\.1\" 20"), kFiles) << access;
    // All twenty requests carry connection number 1, which shows that the connection was reused
    // and not opened anew for each file.
    EXPECT_EQ(CountMatches(access, "connection=1\\b"), kFiles) << access;
}

// The queue lies in the download folder under the very name the server sends, so saving under that
// name would overwrite it. The number goes before the extension: Q.dlq becomes Q (1).dlq.
TEST_F(HalvoGet, TheServerCannotNameTheQueueFile) {
    NginxServer web;
    const std::string body = web.PutRandomFile("dl/get", 50000, 3);
    web.AddServerConfig("location /dl/ { add_header Content-Disposition 'attachment; filename=\"Q.dlq\"'; }");
    ASSERT_TRUE(web.Start());
    const std::string queue = out_ + "/Q.dlq";
    const std::string url = web.Url("/dl/get");
    EXPECT_EQ(RunToEnd({"-q", queue, url}), 0) << last_log_;
    EXPECT_TRUE(ReadFile(out_ + "/Q (1).dlq") == body);
    const std::string saved = ReadFile(queue);
    // rfind with position 0 can match only at the start, so this checks that the file still begins
    // with the queue's header.
    EXPECT_EQ(saved.rfind("; Created by ", 0), 0u) << saved;
    // nginx names the version by its ETag, which the queue keeps with the file.
    EXPECT_NE(saved.find("\r\n_LocalFile=Q (1).dlq\r\n_Validator=\""), std::string::npos) << saved;
    // The leading quote is the one that closes the validator's value, so the state line has to
    // follow it directly.
    EXPECT_NE(saved.find("\"\r\n_IsOk=1\r\nUrl=" + url + "\r\n"), std::string::npos) << saved;
}

// 600000 bytes at 100k a second take about six seconds, which leaves ample time to interrupt after
// the first 100000.
TEST_F(HalvoGet, CtrlCPausesSavesTheQueueAndTheNextRunResumes) {
    NginxServer web;
    web.AddServerConfig("location /slow/ { limit_rate 100k; }");
    const std::string body = web.PutRandomFile("slow/big.bin", 600000);
    ASSERT_TRUE(web.Start());
    const std::string queue = home_ / "Q.dlq";
    const std::string file = out_ + "/big.bin";

    {
        ProcessRunner p;
        Start(p, {"-q", queue, web.Url("/slow/big.bin")});
        ASSERT_TRUE(WaitForPartial(file, 100000)) << p.LogText();
        kill(p.Pid(), SIGINT);
        ASSERT_TRUE(p.WaitExit(10s)) << p.LogText();
        // 130 is 128 plus 2, the number of SIGINT, the status shells use for a program ended by
        // Ctrl-C.
        EXPECT_EQ(p.ExitCode(), 130) << p.LogText();
    }
    const std::string saved = ReadFile(queue);
    EXPECT_NE(saved.find("\r\n_IsOk=0\r\nUrl=" + web.Url("/slow/big.bin") + "\r\n"),
              std::string::npos)
        << saved;
    const auto partial = std::filesystem::file_size(file);
    EXPECT_GT(partial, 100000u);
    EXPECT_LT(partial, body.size());

    EXPECT_EQ(RunToEnd({"-q", queue}), 0) << last_log_;
    EXPECT_TRUE(ReadFile(file) == body);
    // After an orderly pause the run must go on from the exact length. The test with SIGKILL also
    // accepts one byte earlier, since there the queue may lag behind the file.
    EXPECT_EQ(CountMatches(web.AccessLog(), "\" 206 [0-9]+ range=\"bytes=" +
                                                std::to_string(partial) + "-\""),
              1)
        << web.AccessLog();
}

// Pins the three results a script can rely on: 0 when everything was fetched, 1 when a download
// failed, and 2 when the input or the queue could not be used.
TEST_F(HalvoGet, ExitStatusTellsOkErrorAndBadInput) {
    NginxServer web;
    const std::string body = web.PutRandomFile("a.bin", 30000);
    ASSERT_TRUE(web.Start());

    EXPECT_EQ(RunToEnd({"-o", "renamed.bin", web.Url("/a.bin")}), 0) << last_log_;
    EXPECT_TRUE(ReadFile(out_ + "/renamed.bin") == body);
    // Not on a terminal: one line per state change, ending with the result.
    EXPECT_NE(last_log_.find("renamed.bin: Ok (30000 bytes)"), std::string::npos) << last_log_;

    EXPECT_EQ(RunToEnd({"--set", "TryCount=1", web.Url("/missing.bin")}), 1) << last_log_;
    // A sum to check: the right one ends Ok, another one in error.
    const std::string right = HexText([&] {
        // The expected sum is computed from the bytes the server was given, independently of the
        // downloaded file.
        CHasher hasher(HashAlgorithm::Sha256);
        hasher.Add(body.data(), body.size());
        return hasher.Finish();
    }());
    EXPECT_EQ(RunToEnd({"-o", "summed.bin", "--checksum=sha-256=" + right, web.Url("/a.bin")}), 0) << last_log_;
    // Sixty-four zeros have the right length for SHA-256, so the option is accepted and the run
    // fails only when the finished file is compared.
    const std::string wrong(64, '0');
    EXPECT_EQ(RunToEnd({"-o", "wrong.bin", "--checksum=sha-256=" + wrong, web.Url("/a.bin")}), 1) << last_log_;
    EXPECT_NE(last_log_.find("SHA-256 mismatch: expected " + wrong + ", the file has " + right), std::string::npos)
        << last_log_;
    // A mismatch makes the run fail but doesn't delete the data: the complete file stays under its
    // name.
    EXPECT_TRUE(ReadFile(out_ + "/wrong.bin") == body);

    EXPECT_EQ(RunToEnd({home_ / "absent.lst"}), 2) << last_log_;
    EXPECT_NE(last_log_.find("absent.lst"), std::string::npos) << last_log_;
    EXPECT_EQ(RunToEnd({"--set", "NoSuchValue=1", web.Url("/a.bin")}), 2) << last_log_;
    EXPECT_EQ(RunToEnd({"--frobnicate"}), 2) << last_log_;
    EXPECT_EQ(RunToEnd({"-q", home_ / "no/such/folder/q.dlq", web.Url("/a.bin")}), 2) << last_log_;

    // An old binary queue is refused and left as it was.
    const std::string old = home_ / "old.dlq";
    // The length is given because the text contains zero bytes: four bytes and "binary" make 10,
    // where a plain C string would end after the first.
    const std::string oldBytes("\x64\0\0\0binary", 10);
    ASSERT_TRUE(testsupport::WriteFile(old, oldBytes));
    EXPECT_EQ(RunToEnd({"-q", old, web.Url("/a.bin")}), 2) << last_log_;
    EXPECT_TRUE(ReadFile(old) == oldBytes);
}

TEST_F(HalvoGet, FetchesOverHttpsAndShowsWhyACertificateIsRefused) {
    testsupport::TestCa ca;
    ASSERT_TRUE(ca.Ok());
    NginxServer web;
    const std::string body = web.PutRandomFile("s.bin", 40000);
    // The address of the loopback server is in the certificate, so the second run can fail only
    // because of the issuer and not because of the name.
    const auto site = ca.Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"});
    web.EnableTls(site.cert, site.key);
    ASSERT_TRUE(web.Start());

    EXPECT_EQ(RunToEnd({"--set", "CaFile=" + ca.CertFile(), web.Url("/s.bin")}), 0) << last_log_;
    EXPECT_TRUE(ReadFile(out_ + "/s.bin") == body);
    // Without the test CA the system's store does not know the issuer.
    EXPECT_EQ(RunToEnd({"-o", "t.bin", web.Url("/s.bin")}), 1) << last_log_;
    EXPECT_NE(last_log_.find("t.bin: Error (0 bytes): Certificate of 127.0.0.1 refused: the certificate "
                             "is not trusted: its issuer O = Halvo tests, CN = Halvo Test CA"),
              std::string::npos)
        << last_log_;
}

TEST_F(HalvoGet, QueueSavedAtExitRecordsTheFinalStateOfEveryDownload) {
    NginxServer web;
    std::vector<std::string> bodies;
    for (int i = 0; i < 3; ++i)
        bodies.push_back(web.PutRandomFile("f" + std::to_string(i) + ".bin", 30000,
                                           static_cast<std::uint32_t>(i + 40)));
    ASSERT_TRUE(web.Start());
    const std::string lst = home_ / "three.lst";
    ASSERT_TRUE(testsupport::WriteFile(lst, web.Url("/f0.bin") + "\n" + web.Url("/f1.bin") + "\n" +
                                                web.Url("/f2.bin") + "\n"));
    const std::string queue = home_ / "Q.dlq";
    EXPECT_EQ(RunToEnd({"-q", queue, lst}), 0) << last_log_;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ReadFile(out_ + "/f" + std::to_string(i) + ".bin") == bodies[i]) << "file " << i;
    const std::string saved = ReadFile(queue);
    EXPECT_EQ(CountMatches(saved, "\r\n_IsOk=1\r\n"), 3) << saved;
    // No row may keep an earlier state, including the download that ended last, just before the
    // exit.
    EXPECT_EQ(CountMatches(saved, "_IsOk=0"), 0) << saved;
}

// An ordinary user may have far fewer open files than a queue has downloads:
// a download without a worker must hold none.
TEST_F(HalvoGet, TenThousandQueuedDownloadsRunUnderALowDescriptorLimit) {
    NginxServer web;
    std::vector<std::string> bodies;
    for (int i = 0; i < 4; ++i)
        bodies.push_back(web.PutRandomFile("get" + std::to_string(i) + ".bin", 20000,
                                           static_cast<std::uint32_t>(i + 60)));
    ASSERT_TRUE(web.Start());
    constexpr int kQueued = 10000;
    std::string text = "; Created by a test\r\n";
    for (int i = 0; i < kQueued; ++i) {
        // The remainder is 1249 at rows 1249, 3749, 6249 and 8749, and i / 2500 turns these into 0
        // to 3, the numbers of the get files.
        const bool fetch = i % 2500 == 1249;  // four of them, spread over the queue
        const std::string url = fetch ? web.Url("/get" + std::to_string(i / 2500) + ".bin")
                                      : web.Url("/done" + std::to_string(i) + ".bin");
        // The done files were never put on the server. If a row with _IsOk=1 were fetched after
        // all, it would get a 404 and the run could not end with 0.
        text += "\r\n_IsOk=" + std::string(fetch ? "0" : "1") + "\r\nUrl=" + url + "\r\n";
    }
    const std::string queue = home_ / "big.dlq";
    ASSERT_TRUE(testsupport::WriteFile(queue, text));

    // 256 descriptors for 10000 rows: one held open per waiting download would use them up at
    // once. The longer time limit allows for the size of the queue.
    EXPECT_EQ(RunToEnd({"--quiet", "-q", queue}, 120s, 256), 0) << last_log_;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ReadFile(out_ + "/get" + std::to_string(i) + ".bin") == bodies[i]) << "file " << i;
    const std::string saved = ReadFile(queue);
    // 9996 rows were done from the start and four were fetched, so every row must be saved again
    // and none lost.
    EXPECT_EQ(CountMatches(saved, "\r\n_IsOk=1\r\n"), kQueued);
    EXPECT_EQ(last_log_.find("Too many open files"), std::string::npos) << last_log_;
}

TEST_F(HalvoGet, AnAddressOfAnotherSchemeEndsAtOnce) {
    NginxServer web;
    const std::string body = web.PutRandomFile("a.bin", 30000);
    ASSERT_TRUE(web.Start());
    // substr(4) drops "http" and keeps "://" with the rest, so only the scheme differs from an
    // address that works.
    const std::string other = "telnet" + web.Url("/a.bin").substr(4);

    // With nothing else to do, an unsupported address counts as bad input, hence 2. The short
    // limit of 20 seconds would expose a run that waits or retries.
    EXPECT_EQ(RunToEnd({other}, 20s), 2) << last_log_;
    EXPECT_NE(last_log_.find("unsupported address " + other), std::string::npos) << last_log_;

    // Beside an address that works: that one is fetched, and the run says it failed.
    EXPECT_EQ(RunToEnd({"gopher://127.0.0.1/x", web.Url("/a.bin")}, 20s), 1) << last_log_;
    EXPECT_NE(last_log_.find("unsupported address gopher://127.0.0.1/x"), std::string::npos) << last_log_;
    EXPECT_TRUE(ReadFile(out_ + "/a.bin") == body);

    // From a list: the download ends in Error, its reason on the state line.
    const std::string lst = home_ / "odd.lst";
    ASSERT_TRUE(testsupport::WriteFile(lst, "Url=" + other + "\n"));
    EXPECT_EQ(RunToEnd({lst}, 20s), 1) << last_log_;
    EXPECT_NE(last_log_.find("Unsupported address [" + other + "]"), std::string::npos) << last_log_;
}

TEST_F(HalvoGet, AnErrorSaysWhyAndVerboseShowsTheLog) {
    NginxServer web;
    const std::string body = web.PutRandomFile("a.bin", 30000);
    ASSERT_TRUE(web.Start());

    EXPECT_EQ(RunToEnd({"--set", "TryCount=1", web.Url("/missing.bin")}), 1) << last_log_;
    EXPECT_NE(last_log_.find("missing.bin: Error (0 bytes): Server answered 404 Not Found"),
              std::string::npos)
        << last_log_;

    // A free port has no listener, so the connection is refused at once and no server is needed
    // for this case.
    const std::string refused = "http://127.0.0.1:" + std::to_string(testsupport::FreePort()) + "/r.bin";
    EXPECT_EQ(RunToEnd({"--set", "TryCount=1", refused}), 1) << last_log_;
    EXPECT_EQ(CountMatches(last_log_, "r\\.bin: Error \\(0 bytes\\): .*Connection refused"), 1)
        << last_log_;

    EXPECT_EQ(RunToEnd({"--verbose", web.Url("/a.bin")}), 0) << last_log_;
    // Log lines carry the address of their download in front, which is how lines of parallel
    // downloads are told apart.
    EXPECT_NE(last_log_.find(web.Url("/a.bin") + ": Starting download [" + web.Url("/a.bin") +
                             "]. Attempt N 1"),
              std::string::npos)
        << last_log_;
    EXPECT_NE(last_log_.find(web.Url("/a.bin") + ": Download succeed"), std::string::npos) << last_log_;
    EXPECT_TRUE(ReadFile(out_ + "/a.bin") == body);
}

TEST_F(HalvoGet, ARelativeRedirectWithDotSegmentsIsResolved) {
    NginxServer web;
    // absolute_redirect off makes nginx send the Location as written, so resolving it is left to
    // the client: ../b/f.bin seen from /a/start gives /b/f.bin.
    web.AddServerConfig("absolute_redirect off;\nlocation = /a/start { return 302 ../b/f.bin; }");
    const std::string body = web.PutRandomFile("b/f.bin", 30000, 77);
    ASSERT_TRUE(web.Start());
    EXPECT_EQ(RunToEnd({"-o", "f.bin", web.Url("/a/start")}), 0) << last_log_;
    EXPECT_TRUE(ReadFile(out_ + "/f.bin") == body);
    const std::string log = web.AccessLog();
    // The status is matched by its first two digits, so 200 and 206 both pass.
    EXPECT_NE(log.find("GET /b/f.bin HTTP/1.0\" 20"), std::string::npos) << log;
    EXPECT_EQ(log.find(".."), std::string::npos) << log;
}

// A queue that could not be read whole is never written over.
TEST_F(HalvoGet, AQueueReadOnlyInPartIsLeftAsItIs) {
    NginxServer web;
    const std::string body = web.PutRandomFile("a.bin", 30000);
    ASSERT_TRUE(web.Start());
    const std::string good = "; queue\r\n\r\nInfo=first\r\n_IsOk=0\r\nUrl=" + web.Url("/a.bin") + "\r\n";
    // The first text ends after a complete line, and its first download can still run, so the
    // result goes to a new name with status 0. The other two end inside a line or hold zero bytes
    // and are refused with 2. The damaged text needs its length of 33, because it contains zero
    // bytes.
    const struct {
        const char* name;
        std::string text;
        int status;
        bool newName;
    } cases[] = {
        {"cut off after a block's settings", good + "\r\nInfo=" + std::string(100000, 'i') + "\r\n_IsOk=0\r\n",
         0, true},
        {"cut off inside a line", good + "\r\nInfo=second\r\nUr", 2, false},
        {"a damaged line", good + std::string("\0\0\0\0garbage\r\nUrl=http://h/b.bin\r\n", 33), 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string queue = home_ / "Q.dlq";
        const std::string other = home_ / "Q-1.dlq";
        // Without this, the Q-1.dlq of the first case would still be there and the next case would
        // seem to have made a new one.
        std::filesystem::remove(other);
        ASSERT_TRUE(testsupport::WriteFile(queue, c.text));
        EXPECT_EQ(RunToEnd({"-q", queue}), c.status) << last_log_;
        // This holds in all three cases, also where the run succeeds: the text is compared byte
        // for byte.
        EXPECT_TRUE(ReadFile(queue) == c.text) << "the queue file was changed";
        EXPECT_EQ(std::filesystem::exists(other), c.newName);
        if (c.newName) {
            EXPECT_NE(last_log_.find("could not be read whole and is left as it is; this run's queue is "
                                     "saved as " + other),
                      std::string::npos)
                << last_log_;
            // The new queue must hold the final state of the download, so that the next run can go
            // on from it.
            EXPECT_NE(ReadFile(other).find("_IsOk=1\r\nUrl=" + web.Url("/a.bin")), std::string::npos);
            EXPECT_TRUE(ReadFile(out_ + "/a.bin") == body);
        }
    }
}

TEST_F(HalvoGet, VersionAndHelp) {
    EXPECT_EQ(RunToEnd({"--version"}), 0);
    EXPECT_NE(last_log_.find("Halvo version 1.3.0 (build 157)"), std::string::npos) << last_log_;
    EXPECT_EQ(RunToEnd({"--help"}), 0);
    EXPECT_NE(last_log_.find("Usage: halvo-get"), std::string::npos) << last_log_;
}

TEST_F(HalvoGet, FetchesFtpFilesWildcardsAndFoldersFromArgumentsAndLists) {
    testsupport::FtpServer ftp;
    const std::string one = ftp.PutRandomFile("pub/one.bin", 70000, 11);
    const std::string a = ftp.PutRandomFile("pub/set/a.zip", 30000, 12);
    const std::string b = ftp.PutRandomFile("pub/set/b.zip", 40000, 13);
    // Lies in the same folder as the zip files but doesn't match *.zip, so it must not be fetched.
    ftp.PutFile("pub/set/skip.txt", "not matched");
    const std::string deep = ftp.PutRandomFile("pub/tree/x/y/deep.bin", 50000, 14);
    ASSERT_TRUE(ftp.Start());

    // A plain file and a wildcard on the command line, a folder through a list.
    const std::string lst = home_ / "ftp.lst";
    // The path ends in a slash and names a folder. What lies below it is mirrored without the
    // folder's own name: pub/tree/x/y/deep.bin arrives as x/y/deep.bin.
    ASSERT_TRUE(testsupport::WriteFile(lst, ftp.Url("/pub/tree/", true) + "\n"));
    EXPECT_EQ(RunToEnd({ftp.Url("/pub/one.bin", true), ftp.Url("/pub/set/*.zip", true), lst}), 0)
        << last_log_;

    EXPECT_TRUE(ReadFile(out_ + "/one.bin") == one) << "/one.bin differs";
    EXPECT_TRUE(ReadFile(out_ + "/a.zip") == a) << "/a.zip differs";
    EXPECT_TRUE(ReadFile(out_ + "/b.zip") == b) << "/b.zip differs";
    EXPECT_FALSE(std::filesystem::exists(out_ + "/skip.txt"));
    // IncludeSubdirs and CreateDirs are on by default: the tree is mirrored.
    EXPECT_TRUE(ReadFile(out_ + "/x/y/deep.bin") == deep) << "/x/y/deep.bin differs";
}

}  // namespace

// kill -9 at random moments of a download over four connections, then a new
// run: the file ends byte-exact, and until it is whole its final name holds
// nothing. HALVO_KILL_TRIALS sets the number of trials (a few by default),
// HALVO_TEST_SEED repeats a run.
TEST_F(HalvoGet, PiecesEndExactAfterAKillAtAnyMoment) {
    const char* given = std::getenv("HALVO_KILL_TRIALS");
    // An unset or an empty variable both give the default of 4.
    const int trials = given && *given ? std::atoi(given) : 4;
    const std::uint32_t seed = testsupport::TestSeed();
    SCOPED_TRACE(testsupport::SeedNote(seed));
    // Printed even when all goes well, so that any run can be repeated with the same kill times.
    std::cerr << testsupport::SeedNote(seed) << "\n";
    std::mt19937 random(seed);
    NginxServer web;
    // The rate holds for each connection, so four of them need about 1.5 seconds for the 3 MB.
    // Kill times from 0 to 2000 ms thus fall before the first byte, during the transfer and after
    // its end. The 77 extra bytes keep the size off a block boundary.
    web.AddServerConfig("location /slow/ { limit_rate 512k; }");
    const std::string source = web.PutRandomFile("slow/f.bin", 3 * 1024 * 1024 + 77, 21);
    ASSERT_TRUE(web.Start());
    const std::vector<std::string> args = {"--verbose", "-x", "4", "--set", "MinPieceSize=131072", "--set", "BlockSize=16384",
                                           web.Url("/slow/f.bin")};
    const std::string final = out_ + "/f.bin";
    int resumed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Every trial starts with an empty folder, or the whole file of the last one would be
        // taken for the result of this one.
        std::filesystem::remove_all(out_);
        std::filesystem::create_directories(out_);
        const int killAfterMs = std::uniform_int_distribution<int>(0, 2000)(random);
        {
            ProcessRunner first;
            Start(first, args);
            std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
            kill(first.Pid(), SIGKILL);
            ASSERT_TRUE(first.WaitExit(5s));
        }
        // Data under the final name means the file was whole when the kill came, so it must match
        // entirely. An empty file there doesn't count as finished, and the trial goes on.
        if (std::filesystem::exists(final) && std::filesystem::file_size(final) > 0) {
            // Killed after the file was whole.
            ASSERT_TRUE(ReadFile(final) == source) << "killed after " << killAfterMs << " ms";
            continue;
        }
        // What the map left names bytes that are there, and the new run
        // takes every one of them: it fetches only what the map did not name.
        PartMap map;
        std::int64_t named = 0;
        // A map that is missing or can't be parsed leaves named at 0. The next run must then still
        // end exact, but no resume message is demanded.
        if (ParsePartMap(ReadFile(final + ".halvo-part.map"), map)) {
            const std::string data = ReadFile(final + ".halvo-part");
            for (const ByteRange& r : map.done) {
                named += r.Size();
                // The end of a range is exclusive, so it may equal the file's size but not pass
                // it. Checking this first also keeps compare from throwing on a start beyond the
                // data.
                ASSERT_LE(r.end, static_cast<std::int64_t>(data.size()));
                ASSERT_TRUE(data.compare(r.begin, r.Size(), source, r.begin, r.Size()) == 0)
                    << "bytes " << r.begin << "-" << r.end << " of the part file, killed after " << killAfterMs << " ms";
            }
        }
        ASSERT_EQ(RunToEnd(args), 0) << "killed after " << killAfterMs << " ms\n" << last_log_;
        if (named > 0) {
            // Two ranges of 16384 bytes, for example, make named 32768, and the log must give that
            // same sum. A smaller number would mean that finished bytes were fetched again.
            EXPECT_NE(last_log_.find("The part file holds " + std::to_string(named) + " bytes"), std::string::npos)
                << last_log_;
        }
        ASSERT_TRUE(ReadFile(final) == source) << "killed after " << killAfterMs << " ms";
        EXPECT_FALSE(std::filesystem::exists(final + ".halvo-part"));
        EXPECT_FALSE(std::filesystem::exists(final + ".halvo-part.map"));
        // A numbered name would mean that the second run took the leftovers of the first for a
        // foreign file and started beside them.
        EXPECT_FALSE(std::filesystem::exists(out_ + "/f (1).bin"));
        resumed += last_log_.find("The part file holds") != std::string::npos;
    }
    // Only reported and not checked, since with random kill times a trial may well leave no part
    // file to go on from.
    std::cerr << resumed << " of " << trials << " runs went on from a part file\n";
}
