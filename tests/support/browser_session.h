#pragma once
// Debian's chromium in its new headless mode, with a profile folder of the
// test's own and a test copy of the project's extension. The copy's
// background script runs the three context-menu handlers as clicks would
// (on a page of a test web server) and reports each result to that server
// as a request for "/report?<what>", so the test reads the results from its
// access log.

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace testsupport {

// The page the handlers run on: two links (/a.bin, b.bin) and a mail link
// for "Download All", and a selection the page makes holding a third (/c.bin)
// for "List for Halvo".
extern const char kMenuTestPage[];

// Copies the built extension (builtDir: the Chromium or the Firefox build)
// to copyDir with the test background script, which opens pageUrl, runs the handlers of steps in order ("all",
// "list", "link": "Download using" on linkUrl; "none": a send of no links)
// and reports to reportUrl:
// "menus 111" (the three entries exist), then "<step> <result>" for each, or
// "error <text>".
bool PrepareMenuTestExtension(const std::string& builtDir, const std::string& copyDir,
                              const std::string& pageUrl, const std::string& reportUrl,
                              const std::string& linkUrl,
                              const std::vector<std::string>& steps = {"none", "all", "list", "link"});

// Whether an access log holds the report (spaces as the browser encodes them).
bool Reported(const std::string& accessLog, const std::string& what);

class BrowserSession {
public:
    // Starts chromium with the extension loaded; false (with the reason in
    // *why) when chromium is not installed or cannot start.
    bool Start(const std::string& extensionDir, const std::string& userDataDir, const std::string& logPath,
               const EnvList& env, std::string* why);
    ProcessRunner& Process() { return process_; }
    void Stop() { process_.Stop(); }

private:
    ProcessRunner process_;
};

}  // namespace testsupport
