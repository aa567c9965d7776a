#pragma once
// Debian's firefox-esr in its headless mode, with a profile folder of the
// test's own, and an extension installed into it as a temporary add-on
// through Marionette, the remote protocol built into Firefox (the way
// about:debugging's "Load Temporary Add-on" does). The extension copy of
// PrepareMenuTestExtension reports to its test server as in Chromium.

#include <string>

#include "tests/support/process.h"

namespace testsupport {

class FirefoxSession {
public:
    // Starts firefox-esr with the profile folder (made, with settings that
    // keep it from asking or updating anything) and installs extensionDir;
    // false, with the reason in *why, when firefox-esr is not installed, does
    // not start or refuses the add-on.
    bool Start(const std::string& extensionDir, const std::string& profileDir, const std::string& logPath,
               const EnvList& env, std::string* why);
    ProcessRunner& Process() { return process_; }
    void Stop() { process_.Stop(); }

private:
    ProcessRunner process_;
};

}  // namespace testsupport
