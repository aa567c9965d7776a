/*
 * Launches a headless firefox-esr on a prepared profile and loads an extension into it over a
 * local TCP connection. The order is fixed: preferences are written before the process starts, the
 * port file is polled until it has content, the greeting is read, a session is opened, and then
 * the add-on is installed. Marionette keeps unread bytes between calls, so packets split over
 * several reads or joined in one still come out singly. The connection is local to Start, while
 * the browser process belongs to FirefoxSession and outlives it.
 */
#include "tests/support/firefox_session.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/tcp_client.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;

// Marionette takes a free port with port 0 and writes it into the profile.
const char kUserPrefs[] = R"JS(user_pref("marionette.port", 0);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.disabledForTesting", true);
user_pref("extensions.update.enabled", false);
)JS";

// A Marionette packet is "LENGTH:JSON".
class Marionette {
public:
    explicit Marionette(int port) : client_(port, 10s) {}
    bool Connected() const { return client_.Connected(); }

    // Takes one packet from buffer_, reading more only while it is incomplete. For "5:[1,2]" the
    // colon is at 1 and the length is 5, so the packet is complete at 7 bytes; anything beyond
    // stays for the next call. A read may block for 5 s, so the 60 s limit can be overrun by about
    // that much.
    bool Receive(nlohmann::json& packet) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        for (;;) {
            const std::size_t colon = buffer_.find(':');
            if (colon != std::string::npos) {
                const std::size_t length = std::strtoul(buffer_.substr(0, colon).c_str(), nullptr, 10);
                if (buffer_.size() >= colon + 1 + length) {
                    packet = nlohmann::json::parse(buffer_.substr(colon + 1, length), nullptr, false);
                    buffer_.erase(0, colon + 1 + length);
                    // Parsing runs with exceptions off, so bad JSON gives a discarded value and
                    // false here. Its bytes are already erased and cannot hold up the next packet.
                    return !packet.is_discarded();
                }
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            const std::string more = client_.ReceiveSome(5s);
            // A time-out only means that nothing has come yet, so the loop goes on; an empty read
            // for another reason ends it.
            if (more.empty() && client_.Last() != IoResult::Timeout) return false;
            buffer_ += more;
        }
    }

    // The command's result, or an error object {"error": ...}.
    nlohmann::json Command(const std::string& name, const nlohmann::json& parameters) {
        // The id is raised before use, so the first command carries 1 and Command can match the
        // reply to it.
        const std::string body = nlohmann::json::array({0, ++id_, name, parameters}).dump();
        if (!client_.Send(std::to_string(body.size()) + ":" + body)) return {{"error", "send failed"}};
        nlohmann::json reply;
        while (Receive(reply)) {
            // A reply is an array of type, id, error and result. Other packets are skipped, and
            // each further Receive starts with a fresh 60 s limit.
            if (!reply.is_array() || reply.size() != 4 || reply[1] != id_) continue;
            if (!reply[2].is_null()) return {{"error", reply[2]}};
            return reply[3];
        }
        return {{"error", "no answer to " + name}};
    }

private:
    TcpClient client_;
    std::string buffer_;
    int id_ = 0;
};

}  // namespace

bool FirefoxSession::Start(const std::string& extensionDir, const std::string& profileDir,
                           const std::string& logPath, const EnvList& env, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason + "\n" + process_.LogText().substr(0, 4000);
        return false;
    };
    const std::string firefox = FindProgram("firefox-esr");
    if (firefox.empty()) return fail("Debian's firefox-esr is not installed");
    std::error_code ec;
    std::filesystem::create_directories(profileDir, ec);
    std::ofstream(profileDir + "/user.js") << kUserPrefs;
    EnvList all = env;
    all.emplace_back("MOZ_HEADLESS", "1");
    all.emplace_back("NO_AT_BRIDGE", "1");
    // Start has already put its reason in *why; going through fail would overwrite it.
    if (!process_.Start(firefox, {"--headless", "--marionette", "--no-remote", "--profile", profileDir, "about:blank"},
                        logPath, all, why))
        return false;

    const std::string portFile = profileDir + "/MarionetteActivePort";
    // The wait also ends when the process does, so a browser that dies early does not cost the
    // full 60 s. The second Running() tells the two outcomes apart.
    if (!WaitUntil([&] { return !ReadFile(portFile).empty() || !process_.Running(); }, 60s) || !process_.Running())
        return fail("firefox-esr opened no Marionette port");
    Marionette marionette(std::atoi(ReadFile(portFile).c_str()));
    nlohmann::json hello;
    // A greeting without the protocol field counts as version 0 and is refused.
    if (!marionette.Connected() || !marionette.Receive(hello) || hello.value("marionetteProtocol", 0) < 3)
        return fail("no Marionette greeting");
    const nlohmann::json session = marionette.Command("WebDriver:NewSession", {{"capabilities", nlohmann::json::object()}});
    if (session.contains("error")) return fail("WebDriver:NewSession: " + session.dump());
    const nlohmann::json installed = marionette.Command("Addon:Install", {{"path", extensionDir}, {"temporary", true}});
    // Success needs a "value" as well, so a null result is treated as a refusal.
    if (installed.contains("error") || !installed.contains("value"))
        return fail("Addon:Install: " + installed.dump());
    // The session ends with the connection; the add-on stays until Firefox closes.
    return true;
}

}  // namespace testsupport
