// CHttp against real peers: nginx for files and ranges, tinyproxy in between.
#include <gtest/gtest.h>

#include <string>

#include "net/http.h"
#include "net/traffic.h"
#include "platform/event.h"
#include "tests/net/test_log.h"
#include "tests/support/http_proxy.h"
#include "tests/support/nginx_server.h"

namespace {

using testsupport::HttpProxy;
using testsupport::NginxServer;

constexpr std::int64_t kFiveGiB = 5LL << 30;

struct HttpPeers : ::testing::Test {
    RecordingLog log;
    platform::Event stop;
    CHttp http{&log, &stop, 10};
    CHttpHeaders headers;
    NginxServer web;
    std::string content;

    void SetUp() override {
        SetTrafficAllowance(-1);
        content = web.PutRandomFile("dir/f.bin", 100000);
        web.PutSparseFile("big.bin", kFiveGiB, {{kFiveGiB - 6, "ending"}});
        web.AddBasicAuthLocation("/secret/", "user", "s3cr et");
        web.PutFile("secret/s.txt", "hidden");
        ASSERT_TRUE(web.Start());
    }

    std::string Body() {
        std::string body;
        char buffer[8192];
        int count = 0;
        while (http.ReadData(buffer, sizeof buffer, count) && count > 0) body.append(buffer, count);
        return body;
    }

    // The checks every route must pass: whole file, resumed tail, far range, auth.
    void ExpectFilesServed() {
        http.SetRange(-1, -1);
        ASSERT_EQ(http.SendRequest(web.Url("/dir/f.bin"), "GET", headers), 200) << log.Text(0);
        EXPECT_EQ(headers.GetNumber("Content-Length", 1), 100000);
        EXPECT_TRUE(Body() == content);

        http.SetRange(40000, -1);
        ASSERT_EQ(http.SendRequest(web.Url("/dir/f.bin"), "GET", headers), 206) << log.Text(0);
        EXPECT_EQ(headers.Get("Content-Range"), "bytes 40000-99999/100000");
        EXPECT_EQ(headers.GetNumber("Content-Length", 1), 60000);
        EXPECT_TRUE(Body() == content.substr(40000));

        http.SetRange(kFiveGiB - 6, -1);
        ASSERT_EQ(http.SendRequest(web.Url("/big.bin"), "GET", headers), 206) << log.Text(0);
        EXPECT_EQ(headers.GetNumber("Content-Range", 1), kFiveGiB - 6);
        EXPECT_EQ(headers.GetNumber("Content-Range", 3), kFiveGiB);
        EXPECT_EQ(Body(), "ending");

        http.SetRange(-1, -1);
        EXPECT_EQ(http.SendRequest(web.Url("/secret/s.txt"), "GET", headers), 401);
        EXPECT_NE(headers.Get("WWW-Authenticate"), "");
        http.SetAuthorization("user", "s3cr et");
        ASSERT_EQ(http.SendRequest(web.Url("/secret/s.txt"), "GET", headers), 200) << log.Text(0);
        EXPECT_EQ(Body(), "hidden");
        http.authorization.clear();
    }
};

TEST_F(HttpPeers, DirectToNginx) {
    ExpectFilesServed();
    EXPECT_NE(web.AccessLog().find("ua=\"Halvo version 1.3.0 (build 157)\""), std::string::npos)
        << web.AccessLog();
}

TEST_F(HttpPeers, ThroughTheProxy) {
    HttpProxy proxy;
    ASSERT_TRUE(proxy.Start());
    http.SetProxy(proxy.HostPort(), "", "");
    ExpectFilesServed();
    EXPECT_NE(proxy.Log().find("GET " + web.Url("/dir/f.bin")), std::string::npos) << proxy.Log();
}

TEST_F(HttpPeers, ProxyAuthorization) {
    HttpProxy proxy;
    proxy.RequireBasicAuth("pu", "pp");
    ASSERT_TRUE(proxy.Start());
    http.SetProxy(proxy.HostPort(), "", "");
    EXPECT_EQ(http.SendRequest(web.Url("/dir/f.bin"), "GET", headers), 407);
    http.SetProxy(proxy.HostPort(), "pu", "pp");
    ASSERT_EQ(http.SendRequest(web.Url("/dir/f.bin"), "GET", headers), 200) << log.Text(0);
    EXPECT_TRUE(Body() == content);
}

}  // namespace
