// The extension in a real browser: Debian's chromium in its new headless mode
// with an isolated profile, the project's extension loaded and the host
// registered by "ihalvo --register". A test background script of the
// extension's own copy runs the three menu entries' handlers on a page of a
// test nginx; the links go through the host to the running receiver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/files.h"
#include "tests/ihalvo/host_process.h"
#include "tests/platform/temp_home.h"
#include "tests/support/nginx_server.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using namespace ihalvotest;

template <class F>
bool WaitFor(F condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// What the test copy of the extension runs once it is installed: each menu
// entry's handler as a click would call it, each result reported to nginx.
const char kTestBackground[] = R"JS(
importScripts("background.js");
const PAGE = "@PAGE@";
const REPORT = "@REPORT@";
function report(what) {
  return fetch(REPORT + "?" + encodeURIComponent(what)).catch(() => {});
}
async function loaded(tab) {
  for (let i = 0; i < 200; i++) {
    const now = await chrome.tabs.get(tab.id);
    if (now.status === "complete") return now;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return tab;
}
chrome.runtime.onInstalled.addListener(async () => {
  try {
    const tab = await loaded(await chrome.tabs.create({ url: PAGE }));
    const menus = await Promise.all(
      HALVO_MENU.map((m) => chrome.contextMenus.update(m.id, {}).then(() => 1, () => 0)));
    await report("menus " + menus.join(""));
    await report("all " + (await halvoMenuClicked({ menuItemId: "halvo-all", frameId: 0 }, tab)));
    await report("list " + (await halvoMenuClicked({ menuItemId: "halvo-list", frameId: 0 }, tab)));
    await report("link " + (await halvoMenuClicked(
        { menuItemId: "halvo-link", frameId: 0, linkUrl: "@LINK@" }, tab)));
  } catch (error) {
    await report("error " + error);
  }
});
)JS";

// Two links to take all of, and a selection made by the page holding a third.
const char kLinksPage[] = R"HTML(<!DOCTYPE html>
<html><body>
<p><a href="/a.bin">first</a> and <a href="b.bin">second</a>, <a href="mailto:x@example.org">mail</a></p>
<p id="picked">pick <a href="/c.bin">this one</a> only</p>
<script>
const range = document.createRange();
range.selectNodeContents(document.getElementById("picked"));
getSelection().removeAllRanges();
getSelection().addRange(range);
</script>
</body></html>
)HTML";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class BrowserTest : public TempHomeTest {
protected:
    void TearDown() override {
        if (browser_) browser_->Stop();
        if (receiver_) receiver_->Stop();
        TempHomeTest::TearDown();
    }

    // The extension as built, with the test background script and leave to
    // read the test server's pages (a click would grant it for the one tab).
    std::string ExtensionCopy(const testsupport::NginxServer& web) {
        const std::string copy = root_ + "/extension";
        fs::copy(std::string(HALVO_BUILD_APP_DIR) + "/extension", copy, fs::copy_options::recursive);
        std::string text;
        EXPECT_TRUE(platform::ReadWholeFile(copy + "/manifest.json", text));
        nlohmann::json manifest = nlohmann::json::parse(text);
        manifest["background"]["service_worker"] = "test_background.js";
        manifest["host_permissions"] = {"http://127.0.0.1/*"};
        std::ofstream(copy + "/manifest.json") << manifest.dump(2);
        std::string script = Replace(kTestBackground, "@PAGE@", web.Url("/links.html"));
        script = Replace(script, "@REPORT@", web.Url("/report"));
        script = Replace(script, "@LINK@", web.Url("/d.bin"));
        std::ofstream(copy + "/test_background.js") << script;
        return copy;
    }

    std::unique_ptr<testsupport::ProcessRunner> browser_, receiver_;
};

TEST_F(BrowserTest, MenuEntriesSendLinksThroughTheHost) {
    const std::string chromium = testsupport::FindProgram("chromium");
    if (chromium.empty()) GTEST_SKIP() << "Debian's chromium is not installed";

    testsupport::NginxServer web;
    web.PutFile("links.html", kLinksPage);
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"}) web.PutRandomFile(name, 1000);
    web.AddServerConfig("location = /report { return 204; }");
    ASSERT_TRUE(web.Start());

    // The running program: the hand-off's stand-in receiver.
    const std::string record = root_ + "/record";
    receiver_ = std::make_unique<testsupport::ProcessRunner>();
    ASSERT_TRUE(receiver_->Start(HANDOFF_TEST_RECEIVER, {record}, root_ + "/receiver.log"));
    ASSERT_TRUE(WaitFor([&] { return receiver_->LogText().find(" ready") != std::string::npos; }, 10s));

    ASSERT_EQ(RunHost(IHALVO, "", root_, {"--register"}).exitCode, 0);
    const std::string extension = ExtensionCopy(web);

    std::vector<std::string> args = {"--headless=new", "--disable-gpu", "--no-first-run",
                                     "--no-default-browser-check", "--user-data-dir=" + root_ + "/config/chromium",
                                     "--disable-features=DisableLoadExtensionCommandLineSwitch",
                                     "--load-extension=" + extension, "about:blank"};
    // The browser's sandbox refuses to run as root.
    if (geteuid() == 0) args.insert(args.begin(), "--no-sandbox");
    browser_ = std::make_unique<testsupport::ProcessRunner>();
    ASSERT_TRUE(browser_->Start(chromium, args, root_ + "/chromium.log", {{"NO_AT_BRIDGE", "1"}}));

    const auto reported = [&](const std::string& what) {
        return web.AccessLog().find("/report?" + Replace(what, " ", "%20")) != std::string::npos;
    };
    ASSERT_TRUE(WaitFor([&] { return reported("link ") || reported("error ") || !browser_->Running(); }, 90s))
        << web.AccessLog() << browser_->LogText().substr(0, 4000);
    EXPECT_FALSE(reported("error ")) << web.AccessLog();
    EXPECT_TRUE(reported("menus 111")) << web.AccessLog();
    EXPECT_TRUE(reported("all true")) << web.AccessLog();
    EXPECT_TRUE(reported("list true")) << web.AccessLog();
    EXPECT_TRUE(reported("link true")) << web.AccessLog();

    const std::string a = web.Url("/a.bin"), b = web.Url("/b.bin"), c = web.Url("/c.bin"), d = web.Url("/d.bin");
    EXPECT_EQ(ListRecords(record), (std::vector<std::string>{a + "\n" + b + "\n" + c, c, d}));
}

}  // namespace
