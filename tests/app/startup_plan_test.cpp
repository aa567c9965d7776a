// The desktop program's start-up decisions for each kind of command line.

#include "app/startup/startup_plan.h"

#include <gtest/gtest.h>

namespace {

TEST(StartupPlanTest, SetupSwitchesAreSubstringsAndUnSetupWins) {
    struct Case {
        const char* line;
        SetupSwitch expected;
    };
    const Case cases[] = {
        {"", SetupSwitch::None},
        {"/Setup", SetupSwitch::Setup},
        {"-Setup", SetupSwitch::Setup},
        {"x-Setupy", SetupSwitch::Setup},        // inside a longer word
        {"/UnSetup", SetupSwitch::UnSetup},
        {"-Setup /UnSetup", SetupSwitch::UnSetup},
        {"-setup", SetupSwitch::None},           // case-sensitive
        {"queue.dlq", SetupSwitch::None},
    };
    for (const Case& c : cases) EXPECT_EQ(FindSetupSwitch(c.line), c.expected) << c.line;
}

TEST(StartupPlanTest, EachKindOfArgument) {
    struct Case {
        const char* text;
        OpenPlan::Kind kind;
        const char* path;
        bool createEmpty;
    };
    const Case cases[] = {
        {"", OpenPlan::OpenQueue, "/data/Default.dlq", true},
        {"http://example.test/file.zip", OpenPlan::AddUrl, "http://example.test/file.zip", false},
        {"ftp://example.test/pub/", OpenPlan::AddUrl, "ftp://example.test/pub/", false},
        {"www.example.test/a.bin", OpenPlan::AddUrl, "www.example.test/a.bin", false},
        {"urls.lst", OpenPlan::ImportList, "urls.lst", false},
        {"set.Meta4", OpenPlan::ImportList, "set.Meta4", false},  // a Metalink is imported as a list is
        {"/x/URLS.LsT", OpenPlan::ImportList, "/x/URLS.LsT", false},
        {"myqueue", OpenPlan::OpenQueue, "myqueue.DLQ", false},
        {"/q/my.dlq", OpenPlan::OpenQueue, "/q/my.dlq", false},
        {"/q.d/name", OpenPlan::OpenQueue, "/q.d/name.DLQ", false},  // a dot in a folder is no extension
        {"http://example.test/", OpenPlan::Invalid, "", false},      // a bare host: no file title
        {"/q/.dlq", OpenPlan::Invalid, "", false},
        {"C:\\dir\\", OpenPlan::Invalid, "", false},
    };
    for (const Case& c : cases) {
        const OpenPlan plan = PlanOpenArgument(c.text, "/data/");
        EXPECT_EQ(plan.kind, c.kind) << c.text;
        EXPECT_EQ(plan.path, c.path) << c.text;
        EXPECT_EQ(plan.createEmpty, c.createEmpty) << c.text;
    }
}

TEST(StartupPlanTest, LaunchersFileUrisBecomePaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"file:///home/u/My%20Queue.dlq", "/home/u/My Queue.dlq"},
        {"file://localhost/q/a.lst", "/q/a.lst"},
        {"file:///q/100%", "/q/100%"},                        // a bare "%" stays
        {"file://otherhost/q/a.dlq", "file://otherhost/q/a.dlq"},  // not a local file
        {"http://example.test/a%20b.zip", "http://example.test/a%20b.zip"},
        {"queue.dlq", "queue.dlq"},
    };
    for (const auto& [argument, path] : cases) EXPECT_EQ(ArgumentPath(argument), path) << argument;
}

TEST(StartupPlanTest, HandoffTextsAndCommandLine) {
    EXPECT_EQ(HandoffText("http://example.test/a.zip"), "http://example.test/a.zip");
    EXPECT_EQ(HandoffText("/abs/list.lst"), "/abs/list.lst");
    EXPECT_EQ(HandoffText("queue.dlq"), "");
    EXPECT_EQ(HandoffText("http://example.test/"), "");
    const std::string relative = HandoffText("rel/list.lst");
    EXPECT_EQ(relative.front(), '/');
    EXPECT_NE(relative.find("/rel/list.lst"), std::string::npos);
    EXPECT_EQ(CommandLineText({"my", "queue.dlq"}), "my queue.dlq");
    EXPECT_EQ(CommandLineText({}), "");
}

}  // namespace
