#include "net/url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CUrl Parsed(const std::string& text, int defaultScheme = -1) {
    CUrl url;
    EXPECT_EQ(url.Parse(text, defaultScheme), 1);
    return url;
}

}  // namespace

TEST(CUrlParse, FullHttpAddress) {
    CUrl url = Parsed("  HTTP://Joe:Secret@Files.Example.ORG:8080/pub/my file.zip \t\r\n");
    EXPECT_EQ(url.scheme, CUrl::kHttp);
    EXPECT_EQ(url.user, "Joe");
    EXPECT_EQ(url.password, "Secret");
    EXPECT_EQ(url.host, "files.example.org");
    EXPECT_EQ(url.port, 8080);
    EXPECT_EQ(url.path, "/pub/my file.zip");
    EXPECT_EQ(url.type, '?');
    EXPECT_EQ(url.GetRequestPath(), "/pub/my%20file.zip");
    EXPECT_EQ(url.GetServerUrl(), "http://Joe:Secret@files.example.org:8080");
    EXPECT_EQ(url.GetFileName(), "my file.zip");
}

TEST(CUrlParse, TableOfAddresses) {
    struct Case {
        const char* text;
        int defaultScheme;
        int scheme;
        int port;
        const char* host;
        const char* user;
        const char* password;
        const char* path;
        char type;
    } cases[] = {
        {"ftp://host/pub/file.txt;type=a", -1, 0, 21, "host", "", "", "/pub/file.txt", 'a'},
        {"ftp://host/pub/file.txt;TYPE=a", -1, 0, 21, "host", "", "", "/pub/file.txt;TYPE=a", '?'},
        {"ftp://host/pub/f;type=", -1, 0, 21, "host", "", "", "/pub/f", '?'},
        {"http://host/pub/file.txt;type=a", -1, 1, 80, "host", "", "", "/pub/file.txt;type=a", '?'},
        {"ftp://host", -1, 0, 21, "host", "", "", "", '?'},
        {"www.Example.com/x", -1, 1, 80, "www.example.com", "", "", "/x", '?'},
        {"ftp.example.com/pub/", -1, 0, 21, "ftp.example.com", "", "", "/pub/", '?'},
        {"example.com/x", -1, -1, 0, "", "", "", "", '?'},
        {"example.com/x", 0, 0, 21, "example.com", "", "", "/x", '?'},
        {"proxy.lan:3128", 1, 1, 3128, "proxy.lan", "", "", "", '?'},
        {"proxy.lan:3128", -1, -1, 0, "", "", "", "", '?'},
        {"mailto:joe@example.com", -1, 3, 0, "", "", "", "", '?'},
        {"news:comp.lang.c", -1, 4, 0, "", "", "", "", '?'},
        {"http://host:/x", -1, 1, 0, "host", "", "", "/x", '?'},
        {"http://host:80abc/x", -1, 1, 80, "host", "", "", "/x", '?'},
        {"http://host:99999999999999999999/x", -1, 1, 0, "host", "", "", "/x", '?'},
        {"http://host:65536/x", -1, 1, 0, "host", "", "", "/x", '?'},
        {"http://host:65535/x", -1, 1, 65535, "host", "", "", "/x", '?'},
        {"http://joe@host/x", -1, 1, 80, "host", "joe", "", "/x", '?'},
        {"http://a:b@c@host/x", -1, 1, 80, "c@host", "a", "b", "/x", '?'},
        {"http://host/a@b:c", -1, 1, 80, "host", "", "", "/a@b:c", '?'},
        {"gopher://Gopher.Site", -1, 2, 70, "gopher.site", "", "", "", '?'},
        {"PROSPERO://p/x", -1, 9, 1525, "p", "", "", "/x", '?'},
        {"nntp://n", -1, 5, 119, "n", "", "", "", '?'},
        {"telnet://t", -1, 6, 23, "t", "", "", "", '?'},
        {"wais://w", -1, 7, 210, "w", "", "", "", '?'},
        {"file:///etc/x", -1, 8, 0, "", "", "", "/etc/x", '?'},
        {"", 1, -1, 0, "", "", "", "", '?'},
        {"   ", 1, 1, 80, "", "", "", "", '?'},
        {"http://", -1, 1, 80, "", "", "", "", '?'},
        {"x", 42, -1, 0, "", "", "", "", '?'},  // a default outside the table is no default
        // HTTPS and bracketed IPv6 literals.
        {"HTTPS://Secure.Example/f.bin", -1, 10, 443, "secure.example", "", "", "/f.bin", '?'},
        {"https://u:p@h:8443", -1, 10, 8443, "h", "u", "p", "", '?'},
        {"http://[::1]:8080/f.bin", -1, 1, 8080, "::1", "", "", "/f.bin", '?'},
        {"https://[2001:DB8::1]/x", -1, 10, 443, "2001:db8::1", "", "", "/x", '?'},
        {"ftp://joe:pw@[fe80::1%25lo]:2121/p", -1, 0, 2121, "fe80::1%25lo", "joe", "pw", "/p", '?'},
        {"http://[::1]", -1, 1, 80, "::1", "", "", "", '?'},
        {"http://[::1]x/y", -1, 1, 80, "::1", "", "", "/y", '?'},
        {"http://[::1/y", -1, 1, 0, "[", "", "", "/y", '?'},  // unclosed: the first ":" is a port
    };
    for (const Case& c : cases) {
        CUrl url = Parsed(c.text, c.defaultScheme);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(url.scheme, c.scheme);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.user, c.user);
        EXPECT_EQ(url.password, c.password);
        EXPECT_EQ(url.path, c.path);
        EXPECT_EQ(url.type, c.type);
    }
}

TEST(CUrlParse, ReparseForgetsEarlierAddress) {
    CUrl url = Parsed("ftp://u:p@old:2121/a;type=i");
    url.Parse("nothing", -1);
    EXPECT_EQ(url.scheme, -1);
    EXPECT_EQ(url.port, 0);
    EXPECT_TRUE(url.host.empty() && url.user.empty() && url.password.empty() && url.path.empty());
    EXPECT_EQ(url.type, '?');
    EXPECT_EQ(url.GetServerUrl(), "Invalid");
}

TEST(CUrlServerUrl, WritesCredentialsAndOnlyOtherPorts) {
    EXPECT_EQ(Parsed("ftp://host").GetServerUrl(), "ftp://host");
    EXPECT_EQ(Parsed("ftp://host:21/x").GetServerUrl(), "ftp://host");
    EXPECT_EQ(Parsed("ftp://joe@host:2121/x").GetServerUrl(), "ftp://joe:@host:2121");
    EXPECT_EQ(Parsed("HTTP://Host:80/x").GetServerUrl(), "http://host");
    EXPECT_EQ(Parsed("mailto:joe@example.com").GetServerUrl(), "mailto:");
    EXPECT_EQ(Parsed("https://h:443/x").GetServerUrl(), "https://h");
    EXPECT_EQ(Parsed("https://h:80/x").GetServerUrl(), "https://h:80");
    EXPECT_EQ(Parsed("http://[::1]:8080/x").GetServerUrl(), "http://[::1]:8080");
}

TEST(CUrlServerUrl, HostHeaderAsAnAddressWritesIt) {
    struct Case {
        const char* url;
        const char* host;
    } cases[] = {
        {"http://h/x", "h"},          {"http://h:8080/x", "h:8080"},   {"https://h:443/", "h"},
        {"https://h:80/", "h:80"},     {"http://[::1]/x", "[::1]"},     {"http://[::1]:81/x", "[::1]:81"},
        {"https://[2001:db8::5]:443/", "[2001:db8::5]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Parsed(c.url).GetHostHeader(), c.host) << c.url;
}

// What parsing took comes back from the server part, the path and the type
// letter: empty user with a password, hosts holding "@", blanks before ";type=",
// a blank type letter, a blank before a default port or in and before brackets.
TEST(CUrlServerUrl, ComposedAddressParsesToTheSameFields) {
    struct Case {
        const char* text;
        const char* composed;
    } cases[] = {
        {"http://:secret@host/", "http://:secret@host/"},
        {"http://@@/x", "http://:@@/x"},
        {"http://@a@b/x", "http://:@a@b/x"},
        {"nntp://:55Tp@@@@.exa", "nntp://:55Tp@@@@.exa"},
        {"ftp://h/a \t;type=i", "ftp://h/a;type=i"},
        {"ftp://h/a ;type=?", "ftp://h/a"},
        {"ftp://h/a;type= x", "ftp://h/a"},
        {"http://h :80", "http://h"},
        {"http://u@ h :81/p", "http://u:@h:81/p"},
        {"http://[ ww]zwz", "http://ww"},
        {"http:// [ww]zwz", "http://ww"},
        {"http://[ ::1 ]:8080/x", "http://[::1]:8080/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CUrl url = Parsed(c.text);
        std::string composed = url.GetServerUrl() + url.path;
        if (url.type != '?') composed += std::string(";type=") + url.type;
        EXPECT_EQ(composed, c.composed);
        const CUrl again = Parsed(composed);
        EXPECT_EQ(again.scheme, url.scheme);
        EXPECT_EQ(again.user, url.user);
        EXPECT_EQ(again.password, url.password);
        EXPECT_EQ(again.host, url.host);
        EXPECT_EQ(again.port, url.port);
        EXPECT_EQ(again.path, url.path);
        EXPECT_EQ(again.type, url.type);
    }
}

TEST(CUrlPath, DecodedNameExtensionDirectory) {
    struct Case {
        const char* path;
        const char* decoded;
        const char* name;
        const char* ext;
        const char* dirSlash;
        const char* dirNoSlash;
    } cases[] = {
        {"/pub/tools/setup.exe", "/pub/tools/setup.exe", "setup.exe", ".exe", "/pub/tools/", "/pub/tools"},
        {"/pub/tools/", "/pub/tools/", "", ".", "/pub/tools/", "/pub/tools"},
        {"/pub/README", "/pub/README", "README", ".", "/pub/", "/pub"},
        {"/a%20b/c.txt?x=1#top", "/a b/c.txt", "c.txt", ".txt", "/a b/", "/a b"},
        {"/x#frag?q", "/x", "x", ".", "/", ""},
        {"/get.php?file=a.zip", "/get.php", "get.php", ".php", "/", ""},
        {"/%41%62%7e", "/Ab~", "Ab~", ".", "/", ""},
        {"/100%", "/100%", "100%", ".", "/", ""},
        {"/a%2", "/a%2", "a%2", ".", "/", ""},
        {"/a%zz%4", "/a%zz%4", "a%zz%4", ".", "/", ""},
        {"/a%2?b", "/a%2", "a%2", ".", "/", ""},  // the cut comes first
        {"/evil%00.txt", "/evil%00.txt", "evil%00.txt", ".txt", "/", ""},
        {"/d%2Fname.bin", "/d/name.bin", "name.bin", ".bin", "/d/", "/d"},
        {"", "", "", ".", "", ""},
    };
    for (const Case& c : cases) {
        CUrl url;
        url.path = c.path;
        SCOPED_TRACE(c.path);
        EXPECT_EQ(url.GetDecodedPath(), c.decoded);
        EXPECT_EQ(url.GetFileName(), c.name);
        EXPECT_EQ(url.GetFileExt(), c.ext);
        EXPECT_EQ(url.GetDirectory(1), c.dirSlash);
        EXPECT_EQ(url.GetDirectory(0), c.dirNoSlash);
    }
}
