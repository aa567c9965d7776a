// A download runs in the engine its record is given: its sessions drain that
// engine's traffic limiter and its worker counts among that engine's running
// ones, the program's left as they were.
#include <gtest/gtest.h>

#include "engine/engine_context.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using testsupport::Script;
using testsupport::ScriptedServer;

using EngineContextTest = EngineTest;

TEST_F(EngineContextTest, ADownloadRunsInTheEngineItIsGiven) {
    const std::string body = testsupport::RandomBytes(20000, 3);
    ScriptedServer server(Script()
                              .Expect("\r\n\r\n")
                              .Send("HTTP/1.0 200 OK\r\nContent-Length: 20000\r\n\r\n" + body)
                              .Close());
    CTrafficLimiter traffic;
    traffic.SetAllowance(0);  // nothing comes in until the test allows it
    CEngineContext engine(traffic);
    CDownload d(server.Url("f.bin").c_str());
    d.Record().UseEngine(engine);
    ResetTrafficTotals();
    const int programRunning = ProgramEngine().Running();

    ASSERT_EQ(d.Start(), 1);
    EXPECT_EQ(engine.Running(), 1);
    EXPECT_EQ(ProgramEngine().Running(), programRunning);
    traffic.SetAllowance(-1);
    ASSERT_TRUE(WaitEnded(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_EQ(testsupport::ReadFile(PathOf("f.bin")), body);
    EXPECT_EQ(engine.Running(), 0);
    EXPECT_GE(traffic.TotalReceived(), 20000);
    EXPECT_EQ(GetTotalBytesReceived(), 0);
}

}  // namespace
}  // namespace enginetest
