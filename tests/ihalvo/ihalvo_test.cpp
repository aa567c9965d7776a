// The real host program against a stand-in receiver of the hand-off: the
// answers, the exit status, and the lists that reached the running program.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/profile.h"
#include "platform/settings_store.h"
#include "tests/ihalvo/host_process.h"
#include "tests/platform/temp_home.h"
#include "tests/support/desktop_session.h"
#include "tests/support/process.h"

namespace {

using namespace std::chrono_literals;
using namespace ihalvotest;

// Answers are compared as whole strings, so the order of the keys and the lack of blanks count.
// This one carries no counts, unlike the answer to an Add whose links could not be handed over.
const std::string kFail = R"({"result":2147500037})";  // a request that is no Add
// The answer to an Add of two links.
const std::string kBothTaken = R"({"notTaken":0,"result":0,"taken":2})";
const std::string kNoneTaken = R"({"notTaken":2,"result":2147500037,"taken":0})";

// Gone, or a zombie that nobody of ours reaps (the host that started it has ended).
bool Ended(pid_t pid) {
    // The line reads like "412 (name) Z 1 ...". The name may itself hold blanks and brackets, so
    // the last ")" is searched for, and the state letter stands two characters after it.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    // No file or no line means that the process is gone.
    if (!std::getline(stat, text)) return true;
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// Each test sets record_ before it starts a receiver; the receiver's log and pid file are named
// after it. A receiver comes either from StartReceiver or from the host itself, and EndReceivers
// deals with both.
class IHalvoTest : public TempHomeTest {
protected:
    // The receivers end first, since the pid file needed to find the host's one lies under root_.
    void TearDown() override {
        EndReceivers();
        TempHomeTest::TearDown();
    }

    bool StartReceiver() {
        receiver_ = std::make_unique<testsupport::ProcessRunner>();
        auto& r = *receiver_;
        // Given the record file as an argument, the receiver writes no pid file; that is left to
        // one started by the host.
        if (!r.Start(HANDOFF_TEST_RECEIVER, {record_}, record_ + ".log")) return false;
        // A receiver that dies early also ends the wait, so Running is asked once more to tell the
        // two outcomes apart.
        return testsupport::WaitUntil([&] { return r.LogText().find(" ready") != std::string::npos || !r.Running(); }, 10s) &&
               r.Running();
    }

    // Ends the receiver this test started and the one the host started.
    void EndReceivers() {
        receiver_.reset();
        std::ifstream pidFile(record_ + ".pid");
        pid_t pid = 0;
        // Without a pid file pid stays 0. The check matters because kill with 0 or a negative
        // number would signal whole process groups, this test's own among them.
        if (pidFile >> pid && pid > 0) {
            kill(pid, SIGTERM);
            // Its socket goes with it; the next case must not find it.
            testsupport::WaitUntil([&] { return Ended(pid); }, 10s);
        }
        // Undoes the setenv of the StartedFromExePath case, so that later cases don't inherit it.
        unsetenv("HANDOFF_RECORD");
    }

    std::string record_;
    std::unique_ptr<testsupport::ProcessRunner> receiver_;
};

// What the host finds when it runs: a receiver started by the test, none but a path to start one
// from, or neither.
enum class Program { Running, StartedFromExePath, NoneAndNoExePath };

TEST_F(IHalvoTest, FramedRequestsTable) {
    const std::string add = Frame(R"({"Add":"http://127.0.0.1/a.zip\nhttp://127.0.0.1/b.zip"})");
    struct Case {
        const char* name;
        Program program;
        std::string input;
        std::vector<std::string> answers;
        // A request that is refused still leaves 0; the cases that expect 1 are those where the
        // framing itself breaks and the host can't go on reading.
        int exitCode;
        std::vector<std::string> lists;  // what reached the program
        const char* err;                 // part of the message on stderr
    };
    // The "not JSON" case shows that a bad message doesn't stop the next one. The length over the
    // limit is too large by a single byte. The frame cut short announces 100 bytes but brings 30,
    // and the complete Add before it must still be answered and delivered.
    const Case cases[] = {
        {"valid Add to a running program", Program::Running, add, {kBothTaken}, 0,
         {"http://127.0.0.1/a.zip\nhttp://127.0.0.1/b.zip"}, ""},
        {"Add with none running and ExePath set", Program::StartedFromExePath, add, {kBothTaken}, 0,
         {"http://127.0.0.1/a.zip\nhttp://127.0.0.1/b.zip"}, ""},
        {"Add with none running and no ExePath", Program::NoneAndNoExePath, add, {kNoneTaken}, 0, {}, ""},
        {"not JSON", Program::Running, Frame("http://127.0.0.1/a.zip") + add, {kFail, kBothTaken}, 0,
         {"http://127.0.0.1/a.zip\nhttp://127.0.0.1/b.zip"}, ""},
        {"Add not a text", Program::Running, Frame(R"({"Add":["http://127.0.0.1/a.zip"]})"), {kFail}, 0, {}, ""},
        {"zero length", Program::Running, Length(0), {kFail}, 0, {}, ""},
        {"length over the limit", Program::Running, Length(1024 * 1024 + 1) + std::string(64, 'x'), {}, 1, {},
         "over the limit"},
        {"frame cut short", Program::Running, add + Length(100) + R"({"Add":"http://127.0.0.1/c.zip)", {kBothTaken}, 1,
         {"http://127.0.0.1/a.zip\nhttp://127.0.0.1/b.zip"}, "ended inside a message"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own for each case, record0, record1 and so on, keeps earlier lists and pid
        // files out of the comparison.
        record_ = root_ + "/record" + std::to_string(n++);
        auto& store = platform::SettingsStore::User();
        // The stored path would otherwise outlast the case that sets it, and the case without an
        // ExePath would start a receiver.
        store.DeleteValue(platform::kAppRootKey, "ExePath");
        if (c.program == Program::Running) {
            ASSERT_TRUE(StartReceiver());
        }
        if (c.program == Program::StartedFromExePath) {
            // The host starts the receiver without arguments, so the record file has to reach it
            // through the environment.
            setenv("HANDOFF_RECORD", record_.c_str(), 1);
            ASSERT_TRUE(store.WriteString(platform::kAppRootKey, "ExePath", HANDOFF_TEST_RECEIVER));
        }
        // The browsers pass the caller's identity as arguments.
        const HostRun run = RunHost(IHALVO, c.input, root_, {"chrome-extension://hedhcmpofljimdcdgomecmaknmidnmhf/"});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.answers, c.answers);
        // Where nothing is expected the record file doesn't exist, as the receiver creates it with
        // its first payload.
        EXPECT_EQ(ListRecords(record_), c.lists);
        // An empty err means that stderr must be empty, not that it goes unchecked.
        if (*c.err) {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
        EndReceivers();
    }
}

TEST_F(IHalvoTest, TenThousandLinksAllArriveAndALineTooLongIsReported) {
    record_ = root_ + "/record";
    ASSERT_TRUE(StartReceiver());
    // A page's links: far more than one block holds.
    std::string list;
    // This makes 408890 bytes, so with every list below 100000 bytes at least five are needed; the
    // check for four lists is only a lower bound.
    for (int i = 0; i < 10000; ++i) list += "http://127.0.0.1/files/download-" + std::to_string(i) + ".bin\n";
    const std::string giant = "http://127.0.0.1/" + std::string(200000, 'g');
    // The second request mixes a good link with one of over 200000 characters. One is taken and
    // one not, and the answer's result is then the failure code although a link went through.
    const HostRun run = RunHost(IHALVO,
                                Frame(nlohmann::json{{"Add", list}}.dump()) +
                                    Frame(nlohmann::json{{"Add", "http://127.0.0.1/x.bin\n" + giant}}.dump()),
                                root_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.answers, (std::vector<std::string>{R"({"notTaken":0,"result":0,"taken":10000})",
                                                     R"({"notTaken":1,"result":2147500037,"taken":1})"}));
    const auto lists = ListRecords(record_);
    ASSERT_GE(lists.size(), 4u);
    std::string joined;
    // Leaves out the last list, which belongs to the second request.
    for (std::size_t i = 0; i + 1 < lists.size(); ++i) {
        EXPECT_LT(lists[i].size(), 100000u);
        joined += lists[i];
    }
    // The list ends in a newline, and that one has to arrive too.
    EXPECT_EQ(joined, list);
    EXPECT_EQ(lists.back(), "http://127.0.0.1/x.bin\n");
}

TEST_F(IHalvoTest, RegisterAndUnregisterFromTheCommandLine) {
    const HostRun reg = RunHost(IHALVO, "", root_, {"--register"});
    EXPECT_EQ(reg.exitCode, 0);
    const std::string chromium = root_ + "/config/chromium/NativeMessagingHosts/com.korvel.halvo.json";
    std::ifstream in(chromium);
    std::stringstream text;
    text << in.rdbuf();
    // The host names itself by its absolute path.
    EXPECT_NE(text.str().find(std::string("\"path\": \"") + IHALVO + "\""), std::string::npos) << text.str();
    EXPECT_TRUE(std::filesystem::exists(home_ + "/.mozilla/native-messaging-hosts/com.korvel.halvo.json"));
    const HostRun unreg = RunHost(IHALVO, "", root_, {"--unregister"});
    EXPECT_EQ(unreg.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(chromium));
    // The whole folder is checked, not just the manifest: unregistering must also remove the
    // folders that registering made.
    EXPECT_FALSE(std::filesystem::exists(home_ + "/.mozilla"));
}

}  // namespace
