// The extension's manifests as built: the identity the host manifests allow
// and the parts each browser needs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "urllist/host_manifests.h"

namespace {

// Parsing runs with exceptions off, so malformed text gives a discarded value instead of a throw.
// A file that cannot be read records a failure and leaves the text empty, which ends the same way;
// callers therefore check is_object first.
nlohmann::json Manifest(const std::string& folder) {
    std::string text;
    EXPECT_TRUE(platform::ReadWholeFile(std::string(HALVO_BUILD_APP_DIR) + "/" + folder + "/manifest.json", text));
    return nlohmann::json::parse(text, nullptr, false);
}

TEST(ExtensionManifestTest, ChromiumAndFirefoxVariants) {
    const nlohmann::json chromium = Manifest("extension");
    // Must stop the test on failure: reading a member with [] from a const value that is not an
    // object is not allowed.
    ASSERT_TRUE(chromium.is_object());
    EXPECT_EQ(chromium["manifest_version"], 3);
    EXPECT_EQ(chromium["background"]["service_worker"], "background.js");
    EXPECT_TRUE(chromium["key"].is_string());  // gives the fixed id the host allows
    for (const char* permission : {"contextMenus", "nativeMessaging", "notifications"})
        EXPECT_NE(std::find(chromium["permissions"].begin(), chromium["permissions"].end(), permission),
                  chromium["permissions"].end()) << permission;

    const nlohmann::json firefox = Manifest("extension-firefox");
    ASSERT_TRUE(firefox.is_object());
    EXPECT_FALSE(firefox.contains("key"));
    EXPECT_EQ(firefox["browser_specific_settings"]["gecko"]["id"], kFirefoxAddonId);
    // Arrays compare with their order, and background scripts load in the listed order, so
    // halvo.js has to stay before background.js.
    EXPECT_EQ(firefox["background"]["scripts"], nlohmann::json::array({"halvo.js", "background.js"}));
    // This also compares order, so a permission added to one manifest must be added at the same
    // place in the other.
    EXPECT_EQ(firefox["permissions"], chromium["permissions"]);
    // Same pages and scripts in both.
    for (const char* file : {"halvo.js", "background.js", "review.html", "review.js", "_locales/en/messages.json",
                             "icons/halvo-128.png"}) {
        EXPECT_TRUE(platform::FileExists(std::string(HALVO_BUILD_APP_DIR) + "/extension-firefox/" + file)) << file;
    }
}

}  // namespace
