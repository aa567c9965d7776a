// A download runs in the engine its record is given: its sessions drain that
// engine's traffic limiter, its worker counts among that engine's running
// ones and its thread among its live ones, and it tells that engine's user
// interface; the program's are left as they were.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "engine/engine_context.h"
#include "engine/user_interface.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using testsupport::Script;
using testsupport::ScriptedServer;

using EngineContextTest = EngineTest;

// Keeps the ends it is told of.
class EndsSeen : public HeadlessUserInterface {
public:
    void DownloadEnded(DownloadId id, int state) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ends_.emplace_back(id, state);
    }
    std::vector<std::pair<DownloadId, int>> Ends() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return ends_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<DownloadId, int>> ends_;
};

TEST_F(EngineContextTest, ADownloadRunsInTheEngineItIsGiven) {
    const std::string body = testsupport::RandomBytes(20000, 3);
    ScriptedServer server(Script()
                              .Expect("\r\n\r\n")
                              .Send("HTTP/1.0 200 OK\r\nContent-Length: 20000\r\n\r\n" + body)
                              .Close());
    CTrafficLimiter traffic;
    traffic.SetAllowance(0);  // nothing comes in until the test allows it
    CEngineContext engine(traffic);
    EndsSeen engineUi, programUi;
    SetUserInterface(engine, &engineUi);
    SetUserInterface(&programUi);
    CDownload d(server.Url("f.bin").c_str());
    d.Record().UseEngine(engine);
    ResetTrafficTotals();
    const int programRunning = ProgramEngine().Running();

    ASSERT_EQ(d.Start(), 1);
    EXPECT_EQ(engine.Running(), 1);
    EXPECT_EQ(engine.ThreadsAlive(), 1);
    EXPECT_EQ(ProgramEngine().ThreadsAlive(), 0);
    EXPECT_EQ(ProgramEngine().Running(), programRunning);
    traffic.SetAllowance(-1);
    ASSERT_TRUE(WaitEnded(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_EQ(testsupport::ReadFile(PathOf("f.bin")), body);
    EXPECT_EQ(engine.Running(), 0);
    EXPECT_GE(traffic.TotalReceived(), 20000);
    EXPECT_EQ(GetTotalBytesReceived(), 0);
    EXPECT_TRUE(WaitFor([&] { return engine.ThreadsAlive() == 0; }));
    EXPECT_EQ(engineUi.Ends(), (std::vector<std::pair<DownloadId, int>>{{d.GetId(), kStateOk}}));
    EXPECT_TRUE(programUi.Ends().empty());
    EXPECT_TRUE(player.Events().empty());  // the engine has no sound player
    SetUserInterface(&ui);
    SetUserInterface(engine, nullptr);
}

}  // namespace
}  // namespace enginetest
