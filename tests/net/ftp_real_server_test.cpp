// CFtp against a real FTP server, directly and through the "user@site" proxy,
// in both data connection modes.
#include "net/ftp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "net/traffic.h"
#include "platform/event.h"
#include "tests/net/test_log.h"
#include "tests/support/ftp_proxy_fixture.h"
#include "tests/support/ftp_server.h"
#include "tests/support/test_files.h"

namespace {

using testsupport::FtpServer;
using testsupport::FtpUserSiteProxy;

// One combination of data connection mode and route; each test of the suite runs once for each.
struct Mode {
    bool passive;
    bool throughProxy;
};

class FtpRealServer : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override {
        SetTrafficAllowance(-1);
        // Resuming at 30000 leaves 40000 bytes, which takes at least ten reads of 4096.
        content_ = testsupport::RandomBytes(70000, 7);
        server_.PutFile("pub/data.bin", content_);
        ASSERT_TRUE(server_.Start());
        if (GetParam().throughProxy) {
            ASSERT_TRUE(proxy_.Start());
        }
    }

    // Logged in, in the folder of the file.
    void Login(CFtp& ftp) {
        // The mode and the proxy are set before Connect. The address passed to Connect is that of
        // the real server in both cases; with a proxy it travels in the user name.
        ftp.SetPassive(GetParam().passive);
        if (GetParam().throughProxy) ftp.SetProxy(CFtp::kProxyUserAtSite, proxy_.HostPort(), "", "");
        ASSERT_EQ(ftp.Connect("127.0.0.1", server_.Port(), "halvo", "halvo-test"), 1) << log_.Text(kindError);
        ASSERT_EQ(ftp.Cwd("pub"), 1) << log_.Text(kindError);
    }

    // Reads until a count of 0 marks the end of the data. A failed read is recorded with
    // ADD_FAILURE, because ASSERT macros cannot be used in a function that returns a value, and
    // the part received so far is returned.
    std::string ReadAll(CFtp& ftp) {
        std::string got;
        char buffer[4096];
        for (;;) {
            int count = sizeof buffer;
            if (!ftp.ReadData(buffer, count)) {
                ADD_FAILURE() << log_.Text(kindError);
                break;
            }
            if (count == 0) break;
            got.append(buffer, count);
        }
        return got;
    }

    // The log and the stop event belong to the fixture and so outlive the CFtp that each test
    // creates locally with pointers to them.
    RecordingLog log_;
    platform::Event stop_;
    FtpServer server_;
    FtpUserSiteProxy proxy_;
    std::string content_;
};

TEST_P(FtpRealServer, ListsAndResumesAFile) {
    CFtp ftp(&log_, &stop_, 10);
    Login(ftp);
    EXPECT_EQ(ftp.ProbeRest(), 1);

    FtpListEntry entry;
    ASSERT_EQ(ftp.FindFile("data.bin", entry), 1) << log_.Text(kindError) << log_.Text(kindIn);
    EXPECT_EQ(entry.name, "data.bin");
    EXPECT_EQ(entry.size, static_cast<std::int64_t>(content_.size()));

    std::int64_t announced = 0;
    int accepted = 0;
    ASSERT_EQ(ftp.Retr("data.bin", 30000, 0, announced, accepted), 1) << log_.Text(kindError);
    EXPECT_EQ(accepted, 1);
    // Comparing inside EXPECT_TRUE keeps the binary content out of a failure message.
    EXPECT_TRUE(ReadAll(ftp) == content_.substr(30000));
    EXPECT_EQ(ftp.ReadReply(), 226);

    const auto commands = server_.Commands();
    // The command must have reached the server itself. Finding it in the proxy's log too shows
    // that the session did not go around the proxy.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "REST 30000"), commands.end());
    if (GetParam().throughProxy) {
        EXPECT_NE(proxy_.Log().find("REST 30000"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpRealServer,
                         ::testing::Values(Mode{true, false}, Mode{false, false}, Mode{true, true},
                                           Mode{false, true}),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             // Builds test names such as PasvThroughProxy. They must be unique and
                             // may hold only letters and digits, with no blanks or dashes.
                             return std::string(info.param.passive ? "Pasv" : "Port") +
                                    (info.param.throughProxy ? "ThroughProxy" : "Direct");
                         });

}  // namespace
