#include "net/http.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/net/test_log.h"

namespace {

TEST(HttpRequest, DirectRequestWithDefaultsReadsByteForByte) {
    CHttp http(nullptr, nullptr, 30);
    EXPECT_EQ(http.BuildRequest("/a%20b.zip", "h", "GET"),
              "GET /a%20b.zip HTTP/1.0\r\n"
              "User-Agent: Halvo version 1.3.0 (build 157)\r\n"
              "Accept: */*\r\n"
              "Referer: Halvo/1.3.0.157\r\n"
              "Host: h\r\n"
              "\r\n");
}

TEST(HttpRequest, EveryHeaderInItsFixedOrder) {
    CHttp http(nullptr, nullptr, 30);
    http.SetProxy("proxy:3128", "pu", "pp");
    http.SetAuthorization("u", "p");
    http.SetRange(500, -1);
    http.SetCookie("c=1");
    http.SetPragma("no-cache");
    http.SetUserAgent(4, "");
    EXPECT_EQ(http.BuildRequest("http://h/a b.zip", "h", "GET"),
              "GET http://h/a b.zip HTTP/1.0\r\n"
              "Authorization: Basic dTpw\r\n"
              "User-Agent: Mozilla/3.04 (Win95; I)\r\n"
              "Accept: */*\r\n"
              "Proxy-Authorization: Basic cHU6cHA=\r\n"
              "Pragma: no-cache\r\n"
              "Range: bytes=500-\r\n"
              "Cookie: c=1\r\n"
              "Referer: Halvo/1.3.0.157\r\n"
              "Host: h\r\n"
              "\r\n");

    http.SetCookie(nullptr);
    http.SetPragma(nullptr);
    http.SetProxy("", "pu", "pp");
    EXPECT_TRUE(http.cookie.empty());
    EXPECT_TRUE(http.pragma.empty());
    EXPECT_TRUE(http.proxy.empty());
    EXPECT_TRUE(http.proxyAuthorization.empty());
}

TEST(HttpRequest, RangeForms) {
    struct Case {
        std::int64_t first, last;
        const char* value;
    } cases[] = {
        {500, -1, "bytes=500-"},
        {-1, 500, "bytes=-500"},
        {0, 99, "bytes=0-99"},
        {5000000000LL, -1, "bytes=5000000000-"},  // resuming past 4 GiB
        {-1, -1, ""},
    };
    CHttp http(nullptr, nullptr, 30);
    for (const Case& c : cases) {
        http.SetRange(c.first, c.last);
        EXPECT_EQ(http.range, c.value);
    }
    http.SetRange(500, -1);
    EXPECT_NE(http.BuildRequest("/", "h", "GET").find("\r\nRange: bytes=500-\r\n"),
              std::string::npos);
}

TEST(HttpRequest, UserAgentChoices) {
    struct Case {
        int choice;
        const char* agent;
    } cases[] = {
        {2, "Mozilla/2.0 (compatible; MSIE 3.02; Windows 95)"},
        {3, "Mozilla/4.0 (compatible; MSIE 4.01; Windows 95)"},
        {4, "Mozilla/3.04 (Win95; I)"},
        {5, "Mozilla/4.05 [en] (Win95; I)"},
        {6, "custom/1"},
        {7, "custom/1"},  // outside the table: unchanged
        {-1, "custom/1"},
        {0, "Halvo version 1.3.0 (build 157)"},
        {1, ""},
    };
    CHttp http(nullptr, nullptr, 30);
    for (const Case& c : cases) {
        http.SetUserAgent(c.choice, "custom/1");
        EXPECT_EQ(http.userAgent, c.agent) << "choice " << c.choice;
    }
    EXPECT_EQ(http.BuildRequest("/", "h", "GET").find("User-Agent"), std::string::npos);
}

TEST(HttpRequest, BasicCredentials) {
    CHttp http(nullptr, nullptr, 30);
    http.SetAuthorization("Aladdin", "open sesame");
    EXPECT_EQ(http.authorization, "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    http.SetAuthorization("user", "");  // the colon stays
    EXPECT_EQ(http.authorization, "Basic dXNlcjo=");
    http.SetAuthorization("J\xf6rg", "p\xe4ss");  // bytes above 127
    EXPECT_EQ(http.authorization, "Basic SvZyZzpw5HNz");
    http.SetProxy("proxy", "", "ignored");
    EXPECT_EQ(http.proxy, "proxy");
    EXPECT_TRUE(http.proxyAuthorization.empty());
}

TEST(HttpRequest, LoggedRequestHidesCredentials) {
    CHttp http(nullptr, nullptr, 30);
    http.SetAuthorization("user", "secret");
    http.SetProxy("proxy", "puser", "psecret");
    const std::string masked = MaskRequestForLog(http.BuildRequest("/f", "h", "GET"));
    EXPECT_NE(masked.find("\r\nAuthorization: Basic ********\r\n"), std::string::npos) << masked;
    EXPECT_NE(masked.find("\r\nProxy-Authorization: Basic ********\r\n"), std::string::npos);
    EXPECT_EQ(masked.find(http.authorization.substr(6)), std::string::npos);
    EXPECT_EQ(masked.find(http.proxyAuthorization.substr(6)), std::string::npos);
    EXPECT_NE(masked.find("Host: h\r\n"), std::string::npos);
    EXPECT_EQ(MaskRequestForLog("authorization: tokenonly\r\n"), "authorization: ********\r\n");
}

}  // namespace
