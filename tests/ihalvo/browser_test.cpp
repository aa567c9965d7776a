// The extension in real browsers: Debian's chromium in its new headless mode
// and firefox-esr in its headless mode, each with an isolated profile, the
// project's extension loaded and the host registered by "ihalvo --register". The menu entries' handlers run on a page
// of a test nginx; the links go through the host to the hand-off's stand-in
// receiver. (The same with the real program: tests/desktop.)
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tests/ihalvo/host_process.h"
#include "tests/platform/temp_home.h"
#include "tests/support/browser_session.h"
#include "tests/support/desktop_session.h"
#include "tests/support/firefox_session.h"
#include "tests/support/nginx_server.h"

namespace {

using namespace std::chrono_literals;
using namespace ihalvotest;
using testsupport::Reported;

// A page's links go from the extension to the registered host and on to the test receiver, which
// writes each list to a record file. The extension's own reports reach the test by another way, as
// requests to /report that are read back from the web server's access log. Each test compares
// both. The order of the set-up matters: web server, receiver, registration, extension copy, then
// the browser.
class BrowserTest : public TempHomeTest {
protected:
    // Runs after a failed ASSERT or a skip too, so Stop is also called on sessions the test did
    // not start. The processes end before the base class's TearDown because their profiles and
    // logs are under root_.
    void TearDown() override {
        chromium_.Stop();
        firefox_.Stop();
        receiver_.Stop();
        TempHomeTest::TearDown();
    }

    // The menu entries' handlers in the browser that start starts with the
    // extension copy made from the build in builtFolder; each one's links
    // reach the receiver as one hand-off.
    template <class StartBrowser>
    void CheckMenuEntries(const std::string& builtFolder, StartBrowser start) {
        testsupport::NginxServer web;
        web.PutFile("links.html", testsupport::kMenuTestPage);
        // The answer has no body: what is reported stands in the request's address, which the
        // access log keeps.
        web.AddServerConfig("location = /report { return 204; }");
        ASSERT_TRUE(web.Start());

        const std::string record = root_ + "/record";
        ASSERT_TRUE(receiver_.Start(HANDOFF_TEST_RECEIVER, {record}, root_ + "/receiver.log"));
        // The receiver prints "ready" only after its Start has succeeded, so no link can be sent
        // before there is a program to take it.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return receiver_.LogText().find(" ready") != std::string::npos; }, 10s));

        ASSERT_EQ(RunHost(IHALVO, "", root_, {"--register"}).exitCode, 0);
        const std::string extension = root_ + "/extension";
        ASSERT_TRUE(testsupport::PrepareMenuTestExtension(std::string(HALVO_BUILD_APP_DIR) + "/" + builtFolder,
                                                          extension, web.Url("/links.html"), web.Url("/report"),
                                                          web.Url("/d.bin")));
        // Set by start, so that the wait below can notice a browser that died.
        testsupport::ProcessRunner* browser = nullptr;
        std::string why;
        ASSERT_TRUE(start(extension, browser, why)) << why;

        // Waits for an outcome, not for success: "link false", an error or a dead browser end it
        // as well, and the checks below then fail at once instead of after 90 seconds.
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            const std::string log = web.AccessLog();
            return Reported(log, "link ") || Reported(log, "error ") || !browser->Running();
        }, 90s)) << web.AccessLog() << browser->LogText().substr(0, 4000);
        // Read once for all the checks, so the other reports must have arrived before the "link "
        // one.
        const std::string log = web.AccessLog();
        EXPECT_FALSE(Reported(log, "error ")) << log;
        for (const char* what : {"menus 111", "none false", "all true", "list true", "link true"})
            EXPECT_TRUE(Reported(log, what)) << what << "\n" << log;

        const std::string a = web.Url("/a.bin"), b = web.Url("/b.bin"), c = web.Url("/c.bin"), d = web.Url("/d.bin");
        // Three lists, in the order they were sent. The step reported as "none false" must leave
        // no record, not even an empty one.
        EXPECT_EQ(ListRecords(record), (std::vector<std::string>{a + "\n" + b + "\n" + c, c, d}));
    }

    // Members rather than locals, so that TearDown reaches them however the test ends.
    testsupport::BrowserSession chromium_;
    testsupport::FirefoxSession firefox_;
    testsupport::ProcessRunner receiver_;
};

TEST_F(BrowserTest, MenuEntriesSendLinksThroughTheHost) {
    if (testsupport::FindProgram("chromium").empty()) GTEST_SKIP() << "Debian's chromium is not installed";
    CheckMenuEntries("extension", [&](const std::string& extension, testsupport::ProcessRunner*& process,
                                      std::string& why) {
        // Set before Start, since CheckMenuEntries uses the pointer as soon as this returns true.
        process = &chromium_.Process();
        // The profile is the config/chromium folder in which "--register" puts its
        // NativeMessagingHosts manifest; with a profile elsewhere the browser would not find the
        // host there.
        return chromium_.Start(extension, root_ + "/config/chromium", root_ + "/chromium.log", {}, &why);
    });
}

// The Firefox build as a temporary add-on of firefox-esr, the host found
// through ~/.mozilla/native-messaging-hosts.
TEST_F(BrowserTest, FirefoxMenuEntriesSendLinksThroughTheHost) {
    if (testsupport::FindProgram("firefox-esr").empty()) GTEST_SKIP() << "Debian's firefox-esr is not installed";
    CheckMenuEntries("extension-firefox", [&](const std::string& extension, testsupport::ProcessRunner*& process,
                                              std::string& why) {
        process = &firefox_.Process();
        return firefox_.Start(extension, root_ + "/firefox-profile", root_ + "/firefox.log", {}, &why);
    });
}

// The notices the extension shows, reported to the test server as well.
bool ReportNotices(const std::string& extension) {
    // Edits the copy made by PrepareMenuTestExtension, so it has to run after that call and before
    // the browser loads the extension. A file that can't be read gives an empty script and so
    // false, like one without the import line.
    const std::string path = extension + "/test_background.js";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    const std::string load = "importScripts(\"background.js\");";
    const std::size_t at = script.find(load);
    if (at == std::string::npos) return false;
    // The wrapper goes directly behind the import because halvoNotify exists only once
    // background.js has run. The old function is kept in halvoShown and called after the report,
    // so the notice itself still appears.
    script.insert(at + load.size(),
                  "\nconst halvoShown = halvoNotify;\n"
                  "halvoNotify = (message) => report(\"notify \" + message).then(() => halvoShown(message));\n");
    std::ofstream out(path);
    out << script;
    return out.good();
}

TEST_F(BrowserTest, APageOfTenThousandLinksArrivesWholeAndTheUserIsTold) {
    if (testsupport::FindProgram("chromium").empty()) GTEST_SKIP() << "Debian's chromium is not installed";
    testsupport::NginxServer web;
    std::string page = "<!DOCTYPE html><html><body>\n";
    // The addresses are relative to the server, while the receiver must get them complete, as
    // expected is built below. The files need not exist, as the receiver only records the links.
    for (int i = 0; i < 10000; ++i) page += "<a href=\"/files/download-" + std::to_string(i) + ".bin\">" + std::to_string(i) + "</a>\n";
    web.PutFile("many.html", page + "</body></html>\n");
    web.AddServerConfig("location = /report { return 204; }");
    ASSERT_TRUE(web.Start());

    const std::string record = root_ + "/record";
    ASSERT_TRUE(receiver_.Start(HANDOFF_TEST_RECEIVER, {record}, root_ + "/receiver.log"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return receiver_.LogText().find(" ready") != std::string::npos; }, 10s));
    ASSERT_EQ(RunHost(IHALVO, "", root_, {"--register"}).exitCode, 0);
    const std::string extension = root_ + "/extension";
    // Only the "all" step is asked for, which is why the wait below looks for "all " and not for
    // "link ".
    ASSERT_TRUE(testsupport::PrepareMenuTestExtension(std::string(HALVO_BUILD_APP_DIR) + "/extension", extension,
                                                      web.Url("/many.html"), web.Url("/report"), web.Url("/d.bin"),
                                                      {"all"}));
    ASSERT_TRUE(ReportNotices(extension));
    std::string why;
    ASSERT_TRUE(chromium_.Start(extension, root_ + "/config/chromium", root_ + "/chromium.log", {}, &why)) << why;

    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const std::string log = web.AccessLog();
        return Reported(log, "all ") || Reported(log, "error ") || !chromium_.Process().Running();
    }, 90s)) << web.AccessLog().substr(0, 4000) << chromium_.Process().LogText().substr(0, 4000);
    // The notice is looked for in this same copy of the log, so its report has to come in before
    // "all " does.
    const std::string log = web.AccessLog();
    EXPECT_TRUE(Reported(log, "all true")) << log.substr(0, 4000);
    // "Links handed to Halvo: 10000." as the page's fetch encodes it.
    EXPECT_NE(log.find("/report?notify%20Links%20handed%20to%20Halvo%3A%2010000."), std::string::npos)
        << log.substr(0, 4000);

    std::string expected, joined;
    // A newline stands between links but not after the last one, number 9999.
    for (int i = 0; i < 10000; ++i) expected += web.Url("/files/download-" + std::to_string(i) + ".bin") + (i < 9999 ? "\n" : "");
    const auto lists = ListRecords(record);
    EXPECT_GE(lists.size(), 4u);
    // The lists are joined without a separator, so the newline at each cut must have been sent as
    // part of a list. A link lost, doubled or out of order at a cut would show as a difference.
    for (const std::string& list : lists) joined += list;
    EXPECT_EQ(joined, expected);
}

}  // namespace
