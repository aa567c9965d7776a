/*
 * Makes a test copy of the built extension and runs it in a headless chromium.
 * PrepareMenuTestExtension copies the folder, changes the manifest and writes a background script
 * from a template, and has to be done before BrowserSession::Start loads that folder. Once
 * installed, the script opens the test page, calls the extension's handlers step by step and sends
 * each result as a web request. Reported then looks for that request in the server's access log.
 */
#include "tests/support/browser_session.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace testsupport {
namespace {

// Chromium's service worker loads the extension's own script first; Firefox
// runs the background scripts of its manifest in turn, this one last.
const char kWorkerPrelude[] = "importScripts(\"background.js\");\n";
// PrepareMenuTestExtension fills in the @...@ marks. HALVO_MENU, halvoSend and halvoMenuClicked
// are not defined here, so the extension's own script has to run first. loaded polls up to 200
// times at 50 ms, about 10 s, and then goes on with the tab as created. Updating a menu entry with
// no changes tells whether it exists: 1 if so, 0 if not. Each step is awaited, which keeps the
// reports in order.
const char kTestBackground[] = R"JS(
const PAGE = "@PAGE@";
const REPORT = "@REPORT@";
function report(what) {
  return fetch(REPORT + "?" + encodeURIComponent(what)).catch(() => {});
}
// A new tab is "complete" on about:blank before it goes to the page (Firefox).
async function loaded(tab) {
  for (let i = 0; i < 200; i++) {
    const now = await chrome.tabs.get(tab.id);
    if (now.status === "complete" && now.url === PAGE) return now;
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
    const clicks = {
      all: { menuItemId: "halvo-all", frameId: 0 },
      list: { menuItemId: "halvo-list", frameId: 0 },
      link: { menuItemId: "halvo-link", frameId: 0, linkUrl: "@LINK@" },
    };
    for (const step of [@STEPS@]) {
      // "none": nothing to send, which the user is told in a notification.
      const sent = step === "none" ? halvoSend([]) : halvoMenuClicked(clicks[step], tab);
      await report(step + " " + (await sent));
    }
  } catch (error) {
    await report("error " + error);
  }
});
)JS";

// The search goes on behind the inserted text, so a replacement that contains the searched text
// does not loop: "a" to "aa" turns "aa" into "aaaa". The searched text must not be empty, as that
// would be found at every position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

const char kMenuTestPage[] = R"HTML(<!DOCTYPE html>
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

// copyDir must not already hold these files, because the copy does not overwrite and reports an
// existing one as an error. A failed copy or a manifest that is not a JSON object gives false
// before any test script is written.
bool PrepareMenuTestExtension(const std::string& builtDir, const std::string& copyDir,
                              const std::string& pageUrl, const std::string& reportUrl,
                              const std::string& linkUrl, const std::vector<std::string>& steps) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::copy(builtDir, copyDir, fs::copy_options::recursive, ec);
    if (ec) return false;
    std::ifstream in(copyDir + "/manifest.json");
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, broken JSON gives a discarded value, which the is_object check below
    // turns away.
    nlohmann::json manifest = nlohmann::json::parse(text.str(), nullptr, false);
    if (!manifest.is_object()) return false;
    // A click would grant the handlers the clicked tab; the test has no click.
    const bool worker = manifest["background"].contains("service_worker");
    // The worker entry names a single file, so it is replaced and the prelude imports the original
    // script. The scripts entry is a list, where adding the test script at the end makes it run
    // after the others.
    if (worker) manifest["background"]["service_worker"] = "test_background.js";
    else manifest["background"]["scripts"].push_back("test_background.js");
    manifest["host_permissions"] = {"http://127.0.0.1/*"};
    std::ofstream(copyDir + "/manifest.json") << manifest.dump(2);
    std::string script = std::string(worker ? kWorkerPrelude : "") + Replace(kTestBackground, "@PAGE@", pageUrl);
    script = Replace(script, "@REPORT@", reportUrl);
    script = Replace(script, "@LINK@", linkUrl);
    std::string stepList;
    // Builds the inside of a JavaScript array: none and all become "none", "all" with their
    // quotes.
    for (const std::string& step : steps) stepList += (stepList.empty() ? "\"" : ", \"") + step + "\"";
    script = Replace(script, "@STEPS@", stepList);
    std::ofstream out(copyDir + "/test_background.js");
    out << script;
    return out.good();
}

// Encodes blanks only, so the text must hold nothing else that encodeURIComponent would change.
// "menus 111" is looked up as "/report?menus%20111", and a longer report with the same beginning
// matches too.
bool Reported(const std::string& accessLog, const std::string& what) {
    return accessLog.find("/report?" + Replace(what, " ", "%20")) != std::string::npos;
}

bool BrowserSession::Start(const std::string& extensionDir, const std::string& userDataDir,
                           const std::string& logPath, const EnvList& env, std::string* why) {
    const std::string chromium = FindProgram("chromium");
    if (chromium.empty()) {
        if (why) *why = "Debian's chromium is not installed";
        return false;
    }
    // The --disable-features entry switches off a feature that would make the browser ignore
    // --load-extension.
    std::vector<std::string> args = {"--headless=new", "--disable-gpu", "--no-first-run",
                                     "--no-default-browser-check", "--user-data-dir=" + userDataDir,
                                     "--disable-features=DisableLoadExtensionCommandLineSwitch",
                                     "--load-extension=" + extensionDir, "about:blank"};
    // The browser's sandbox refuses to run as root, and only then is it left out.
    if (geteuid() == 0) args.insert(args.begin(), "--no-sandbox");
    EnvList all = env;
    all.emplace_back("NO_AT_BRIDGE", "1");
    return process_.Start(chromium, args, logPath, all, why);
}

}  // namespace testsupport
