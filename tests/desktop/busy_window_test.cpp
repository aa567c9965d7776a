// The real program while a question holds its window: a hand-off whose text
// has a very long invalid line brings up a question that fits the screen;
// the next hand-off, from the browser's host or a second copy, is told "busy"
// in time and starts no other copy; SIGTERM still ends the program, the queue saved.
#include <signal.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "tests/desktop/desktop_fixture.h"

using testsupport::ms;

namespace {

// The browser host's run with one Add of text: its answer's JSON ("" when none).
std::string HostAnswer(const testsupport::DesktopSession& desk, const std::string& text, int run) {
    std::string body = "{\"Add\":\"";
    for (char c : text) body += c == '\n' ? std::string("\\n") : std::string(1, c);
    body += "\"}";
    const auto length = static_cast<std::uint32_t>(body.size());
    std::string frame(4, '\0');
    std::memcpy(frame.data(), &length, 4);
    const std::string input = desk.LogDir() + "/host-" + std::to_string(run) + ".in";
    std::ofstream(input, std::ios::binary) << frame << body;
    const auto r = testsupport::RunCommand("sh", {"-c", "exec \"$0\" < \"$1\"", IHALVO, input}, desk.Env(), ms(30000));
    const std::size_t open = r.output.find('{'), close = r.output.rfind('}');
    if (r.exitCode != 0 || open == std::string::npos || close == std::string::npos) return r.output;
    return r.output.substr(open, close - open + 1);
}

}  // namespace

TEST_F(DesktopTest, AQuestionHoldingTheWindowFitsAnswersBusyAndSigtermStillEnds) {
    StartDesktop();  // a screen of 1280 x 800
    const std::string queue = desk_.Home() + "/kept.dlq";
    ASSERT_TRUE(testsupport::WriteFile(queue, QueueText({"http://127.0.0.1:9/old.bin"}, desk_.Home() + "/", 1)));
    const std::string window = StartHalvo({queue});
    ASSERT_FALSE(window.empty());

    // The question comes while the host waits; the host is answered within the bound.
    const std::string invalid = std::string(5000, 'x');
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(HostAnswer(desk_, "http://127.0.0.1:9/a.bin\n" + invalid + "\nhttp://127.0.0.1:9/b.bin", 1),
              R"({"notTaken":0,"result":0,"taken":3})");
    EXPECT_LT(std::chrono::steady_clock::now() - started, ms(12000));
    const std::string question = desk_.WaitForWindow("^Halvo$");
    ASSERT_FALSE(question.empty());
    const auto box = desk_.Geometry(question);
    ASSERT_TRUE(box.has_value());
    EXPECT_GE(box->x, 0);
    EXPECT_LE(box->x + box->width, 1280) << box->width;
    EXPECT_LE(box->y + box->height, 800) << box->height;

    // Another link while it is up: "busy", in time, and no second program.
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(HostAnswer(desk_, "http://127.0.0.1:9/c.bin", 2),
              R"({"busy":true,"notTaken":1,"result":2147500037,"taken":0})");
    EXPECT_LT(std::chrono::steady_clock::now() - started, ms(8000));
    EXPECT_EQ(ProgramsOf(HALVO_PROGRAM, desk_.DataDir()).size(), 1u);

    // A second copy given a link says so in a box of its own and ends.
    testsupport::ProcessRunner second;
    ASSERT_TRUE(second.Start(HALVO_PROGRAM, {"http://127.0.0.1:9/d.bin"}, desk_.LogDir() + "/second.log", desk_.Env()));
    std::string told;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        const auto found = testsupport::RunCommand(
            "xdotool", {"search", "--onlyvisible", "--pid", std::to_string(second.Pid())}, desk_.Env(), ms(3000));
        std::size_t end = found.output.find('\n');
        told = found.exitCode == 0 && end != std::string::npos ? found.output.substr(0, end) : std::string();
        return !told.empty() || !second.Running();
    }, ms(30000)));
    ASSERT_FALSE(told.empty()) << testsupport::ReadFile(desk_.LogDir() + "/second.log");
    EXPECT_EQ(desk_.FindWindows(kMainWindow).size(), 1u);
    desk_.Key(told, "Return");
    EXPECT_TRUE(second.WaitExit(ms(15000)));
    EXPECT_EQ(second.ExitCode().value_or(-1), 0);
    EXPECT_EQ(ProgramsOf(HALVO_PROGRAM, desk_.DataDir()).size(), 1u);
    EXPECT_FALSE(desk_.FindWindows("^Halvo$").empty());  // the question is still up

    // SIGTERM with the question up ends the program, and the queue is saved.
    ASSERT_EQ(::kill(desk_.Program().Pid(), SIGTERM), 0);
    EXPECT_EQ(WaitExit(), 0);
    const std::string saved = testsupport::ReadFile(queue);
    EXPECT_NE(saved.find("Url=http://127.0.0.1:9/old.bin"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Url=http://127.0.0.1:9/a.bin"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("9/c.bin"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("9/d.bin"), std::string::npos) << saved;
}
