/*
 * Drives ParseCommandLine and ApplySetting directly, with no process or network. The parser gets
 * an argument vector and fills a ConsoleOptions or an error text. Every parse starts from fresh
 * options, so nothing carries over between cases. ApplySetting gets a SettingsGroups built over
 * ten local settings objects, and the checks then read those objects to see which one a name
 * reached.
 */
#include "app/console/command_line.h"

#include <gtest/gtest.h>

#include "app/console/setting_override.h"
#include "settings/settings_groups.h"

namespace {

// One long command line mixes options with inputs. The inputs keep their relative order once the
// options are taken out, and the extension decides the kind whatever its case, so urls.LST is a
// list. After "--" nothing is an option any more, which makes "-odd" an input that falls back to
// kUrl.
TEST(ConsoleCommandLine, OptionsAndInputsInOrder) {
    ConsoleOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"-d", "/tmp/x", "--set", "BlockSize=650000", "http://h/a.zip",
                                  "urls.LST", "--mode", "cooperative", "old.dlq", "--set",
                                  "ProxyError=a=b", "--quiet", "-q", "Q.dlq", "--", "-odd"},
                                 o, error))
        << error;
    EXPECT_EQ(o.storeIn, "/tmp/x");
    EXPECT_EQ(o.queueFile, "Q.dlq");
    EXPECT_EQ(o.trafficMode, 1);
    EXPECT_TRUE(o.quiet);
    ASSERT_EQ(o.inputs.size(), 4u);
    EXPECT_EQ(o.inputs[0].kind, ConsoleInput::kUrl);
    EXPECT_EQ(o.inputs[1].kind, ConsoleInput::kList);
    EXPECT_EQ(o.inputs[2].kind, ConsoleInput::kQueue);
    EXPECT_EQ(o.inputs[3].kind, ConsoleInput::kUrl);
    EXPECT_EQ(o.inputs[3].text, "-odd");
    ASSERT_EQ(o.settings.size(), 2u);
    // Only the first "=" separates name and value: "ProxyError=a=b" gives ProxyError and "a=b".
    EXPECT_EQ(o.settings[1], (std::pair<std::string, std::string>{"ProxyError", "a=b"}));
}

TEST(ConsoleCommandLine, BadUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},                                   // nothing to do
        {"--bogus", "http://h/a"},            // unknown option
        {"http://h/a", "-d"},                 // value missing
        {"--set", "NoEquals", "http://h/a"},  // not NAME=VALUE
        {"--set", "=1", "http://h/a"},
        {"--mode", "fast", "http://h/a"},
        {"-o", "x.bin", "http://h/a", "http://h/b"},  // -o with two URLs
        {"-o", "x.bin", "list.lst"},                  // -o without a URL
        {"-o", "../x.bin", "http://h/a"},             // a name, not a path
        {"--checksum=sha-256=12", "http://h/a"},      // not a sum
        {"--checksum=sha-256=ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "http://h/a", "http://h/b"},  // one sum, two URLs
    };
    for (const auto& args : cases) {
        ConsoleOptions o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, o, error)) << testing::PrintToString(args);
        // A refusal must come with a text, since a bare false would leave the user without a
        // reason.
        EXPECT_FALSE(error.empty());
    }
}

TEST(ConsoleCommandLine, ChecksumOfTheOneUrl) {
    // Both ways to pass the value are covered, joined by "=" and as the next argument, along with
    // both spellings of the algorithm. Either one ends as "sha-256=" and lower-case digits, so
    // later code can compare sums as plain text.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--checksum=SHA256=BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", "http://h/a"},
          std::vector<std::string>{"--checksum", "sha-256=BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", "http://h/a"}}) {
        ConsoleOptions o;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(args, o, error)) << error;
        EXPECT_EQ(o.checksum, "sha-256=ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    }
}

// A queue file brings its own downloads, and help and version fetch nothing, so the "nothing to
// do" refusal must not hit these three.
TEST(ConsoleCommandLine, QueueAloneHelpAndVersionNeedNoInput) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-q", "Q.dlq"},
                                                 std::vector<std::string>{"--help"},
                                                 std::vector<std::string>{"--version"}}) {
        ConsoleOptions o;
        std::string error;
        EXPECT_TRUE(ParseCommandLine(args, o, error)) << args[0] << ": " << error;
    }
}

TEST(ConsoleSettingOverride, ReachesEveryGroupAndRefusesUnknownNames) {
    GeneralSettings general;
    UrlSettings url;
    FtpSettings ftp;
    ProxySettings proxy;
    ProgramSettings program;
    LogSettings log;
    LimitSettings limit;
    MonitorSettings monitor;
    HttpSettings http;
    ColumnSettings columns;
    // The checks below read the local objects, so g has to refer to them and not hold copies.
    const SettingsGroups g{general, url, ftp, proxy, program, log, limit, monitor, http, columns};

    // The lower-case name still reaches BlockSize: names match without regard to case.
    EXPECT_TRUE(ApplySetting(g, "blocksize", "650000"));
    EXPECT_TRUE(ApplySetting(g, "MaxActive", "16"));
    EXPECT_TRUE(ApplySetting(g, "ExitNoData", "1"));
    EXPECT_TRUE(ApplySetting(g, "MaxLogLines", "500"));
    EXPECT_TRUE(ApplySetting(g, "IgnoreExt", ".x"));
    EXPECT_TRUE(ApplySetting(g, "TimeFormat", "1"));
    EXPECT_TRUE(ApplySetting(g, "PasvMode", "1"));
    EXPECT_TRUE(ApplySetting(g, "UserAgentStr", "me"));
    EXPECT_TRUE(ApplySetting(g, "HttpProxyAddress", "127.0.0.1:3128"));
    EXPECT_TRUE(ApplySetting(g, "StoreIn", "/d/"));
    EXPECT_EQ(general.BlockSize, 650000);
    EXPECT_EQ(limit.MaxActive, 16);
    EXPECT_EQ(program.ExitNoData, 1);
    EXPECT_EQ(log.MaxLogLines, 500);
    EXPECT_EQ(monitor.IgnoreExt, ".x");
    EXPECT_EQ(columns.TimeFormat, 1);
    EXPECT_EQ(ftp.PasvMode, 1);
    EXPECT_EQ(http.UserAgentStr, "me");
    EXPECT_EQ(proxy.HttpProxyAddress, "127.0.0.1:3128");
    EXPECT_EQ(url.StoreIn, "/d/");

    ApplySetting(g, "Url", "http://x/");  // the URL column's flag, never an address
    EXPECT_EQ(url.Url, "");
    // An unknown name must give false, as that is how a mistyped --set is noticed.
    EXPECT_FALSE(ApplySetting(g, "NoSuchValue", "1"));
}

}  // namespace
