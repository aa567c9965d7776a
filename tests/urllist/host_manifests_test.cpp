// ihalvo's registration: the three manifests, what they allow, and their removal.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "tests/platform/temp_home.h"
#include "urllist/host_manifests.h"

namespace {

class HostManifestsTest : public TempHomeTest {};

// A file that cannot be read gives JSON null and malformed text gives a discarded value. Neither
// is an object, so the is_object checks in the tests catch both without an exception.
nlohmann::json ReadJson(const std::string& path) {
    std::string text;
    if (!platform::ReadWholeFile(path, text)) return nullptr;
    return nlohmann::json::parse(text, nullptr, false);
}

TEST_F(HostManifestsTest, RegisterWritesTheThreeBrowsersManifests) {
    // The blank and the quotes in the path must survive: they have to be escaped in the JSON, so
    // that parsing gives back the same path.
    const std::string host = "/opt/Halvo \"x\"/bin/ihalvo";
    std::vector<std::string> written, failures;
    ASSERT_TRUE(RegisterNativeHost(host, &written, &failures));
    EXPECT_TRUE(failures.empty());
    const std::string chromium = root_ + "/config/chromium/NativeMessagingHosts/com.korvel.halvo.json";
    const std::string chrome = root_ + "/config/google-chrome/NativeMessagingHosts/com.korvel.halvo.json";
    const std::string firefox = home_ + "/.mozilla/native-messaging-hosts/com.korvel.halvo.json";
    // The comparison fixes the order too: Chromium, Chrome, Firefox.
    EXPECT_EQ(written, (std::vector<std::string>{chromium, chrome, firefox}));

    // Chromium and Chrome get the same form, which names the permitted extension by its origin;
    // Firefox goes by the add-on id under a different member, and neither form may carry the
    // other's member.
    for (const std::string& path : {chromium, chrome}) {
        SCOPED_TRACE(path);
        const nlohmann::json m = ReadJson(path);
        ASSERT_TRUE(m.is_object());
        EXPECT_EQ(m["name"], "com.korvel.halvo");
        EXPECT_EQ(m["type"], "stdio");
        EXPECT_EQ(m["path"], host);
        EXPECT_EQ(m["allowed_origins"], nlohmann::json::array({"chrome-extension://hedhcmpofljimdcdgomecmaknmidnmhf/"}));
        EXPECT_FALSE(m.contains("allowed_extensions"));
        // The owner may write the manifest and everyone may read it.
        EXPECT_EQ(Mode(path), 0644);
    }
    const nlohmann::json f = ReadJson(firefox);
    ASSERT_TRUE(f.is_object());
    EXPECT_EQ(f["path"], host);
    EXPECT_EQ(f["allowed_extensions"], nlohmann::json::array({"halvo@korvel.com"}));
    EXPECT_FALSE(f.contains("allowed_origins"));
}

TEST_F(HostManifestsTest, UnregisterRemovesOnlyOursAndTheFoldersItMade) {
    // A manifest of another program, put into Chrome's folder before registering, so that folder
    // is neither created by the registration nor empty after the removal.
    const std::string own = root_ + "/config/google-chrome/NativeMessagingHosts/org.other.json";
    ASSERT_TRUE(platform::CreateFolders(platform::ParentFolder(own)));
    std::ofstream(own) << "{}";
    ASSERT_TRUE(RegisterNativeHost("/bin/ihalvo"));
    std::vector<std::string> removed;
    UnregisterNativeHost(&removed);
    // Only the three manifests are reported, not the folders removed along with them.
    EXPECT_EQ(removed.size(), 3u);
    EXPECT_TRUE(platform::FileExists(own));
    // Chromium's folders held nothing but the manifest and go with it. The config folder stays, as
    // it still holds Chrome's folder with the foreign file.
    EXPECT_FALSE(platform::FileExists(root_ + "/config/chromium"));
    EXPECT_FALSE(platform::FileExists(home_ + "/.mozilla"));
    EXPECT_TRUE(platform::IsDirectory(root_ + "/config"));
    EXPECT_TRUE(platform::IsDirectory(home_));
    // Nothing registered: nothing to do, nothing reported.
    removed.clear();
    // A second removal must cope with manifests that are already gone.
    UnregisterNativeHost(&removed);
    EXPECT_TRUE(removed.empty());
}

TEST_F(HostManifestsTest, UnwritableFolderIsReported) {
    // A file where the Chromium folder should be.
    ASSERT_TRUE(platform::CreateFolders(root_ + "/config"));
    // A plain file of that name makes it impossible to create the folder below it.
    std::ofstream(root_ + "/config/chromium") << "x";
    std::vector<std::string> written, failures;
    // One failed browser makes the whole result false but does not stop the others: two manifests
    // are still written, and the failure names the folder concerned.
    EXPECT_FALSE(RegisterNativeHost("/bin/ihalvo", &written, &failures));
    EXPECT_EQ(written.size(), 2u);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("/config/chromium/NativeMessagingHosts"), std::string::npos);
}

}  // namespace
