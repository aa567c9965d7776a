// Setup and UnSetup in an isolated home: what they write, what survives, and
// that removal leaves the user's folders as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/registry.h"
#include "platform/files.h"
#include "service/desktop_integration.h"
#include "service/run_tool.h"
#include "service/setup.h"
#include "tests/platform/temp_home.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {

// Does not report a failed read: a caller looking for content in a missing file fails at its own
// expectation.
std::string Read(const std::string& path) {
    std::string text;
    platform::ReadWholeFile(path, text);
    return text;
}

// Creates the missing parent folders first. A failed ASSERT leaves only this function; the calling
// test goes on with the failure recorded.
void Put(const std::string& path, const std::string& text) {
    ASSERT_TRUE(platform::CreateFolders(platform::ParentFolder(path)));
    std::ofstream(path, std::ios::binary) << text;
}

// Gives each test a program folder inside the isolated home, with copies of the built extension
// and icons and a stub of the browser host. The tests can rename or drop parts of it without
// touching the build folder.
class SetupTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // A failed base set-up may leave root_ empty, and the paths below would then start at the
        // root of the real file system.
        if (HasFatalFailure()) return;
        // The base folders exist in a home in use.
        fs::create_directories(root_ + "/config");
        fs::create_directories(root_ + "/data");
        prog_ = root_ + "/prog";
        const std::string built = HALVO_BUILD_APP_DIR;
        fs::create_directories(prog_);
        fs::copy(built + "/extension", prog_ + "/extension", fs::copy_options::recursive);
        fs::copy(built + "/icons", prog_ + "/icons", fs::copy_options::recursive);
        Put(prog_ + "/ihalvo", "#!/bin/sh\n");
        // A file written through a stream gets no execute permission, so the stub host receives it
        // here.
        chmod((prog_ + "/ihalvo").c_str(), 0755);
    }

    // Every file and folder of the home (the program folder aside) with its bytes.
    std::map<std::string, std::string> Snapshot() const {
        // Keyed by the path below root_. Folders are listed too, so an empty folder left behind
        // makes two snapshots differ.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            const std::string path = entry.path().string();
            // rfind with position 0 only tests whether the path begins with prog_.
            if (path.rfind(prog_, 0) == 0) continue;
            files[path.substr(root_.size())] = entry.is_directory() ? "<folder>" : Read(path);
        }
        return files;
    }

    std::string Data(const std::string& rest) const { return root_ + "/data/" + rest; }
    std::string Manifest(const std::string& folder) const {
        return folder + "/com.korvel.halvo.json";
    }
    // Tests pick single entries by index (0 is the Chromium one, 2 the Mozilla one), so the order
    // matters. The first two lie below the config folder, the last directly in the home.
    std::vector<std::string> ManifestPaths() const {
        return {Manifest(root_ + "/config/chromium/NativeMessagingHosts"),
                Manifest(root_ + "/config/google-chrome/NativeMessagingHosts"),
                Manifest(home_ + "/.mozilla/native-messaging-hosts")};
    }

    std::string prog_;
};

// In these paths the part after the last backslash names the value, and a path ending in a
// backslash means the key's own default value. The expressions below append an event's name and
// that final backslash.
const std::string kLabel = "AppEvents\\EventLabels\\";
const std::string kScheme = "AppEvents\\Schemes\\Apps\\Halvo\\";

TEST_F(SetupTest, SetupWritesTheIntegration) {
    SetupFrom(FindSetupSources(prog_));

    // Sound events: the label and the registered default of each.
    auto& store = HkeyCurrentUser();
    EXPECT_EQ(RegReadString(store, kLabel + "HalvoStart\\", "-"), "Halvo Startup");
    // The fallback "-" tells a value that was written as empty text from one that is missing. This
    // event has a registered default, and it is empty.
    EXPECT_EQ(RegReadString(store, kScheme + "HalvoStart\\.default\\", "-"), "");
    EXPECT_EQ(RegReadString(store, kLabel + "HalvoDlFatalError\\", "-"), "Download Fatal Error");
    EXPECT_EQ(RegReadString(store, kScheme + "HalvoDlFatalError\\.default\\", "-"), "ringin.wav");
    EXPECT_EQ(RegReadString(store, kLabel + "HalvoDlClipAdd\\", "-"), "Download Added From Clipboard");
    EXPECT_EQ(store.SubKeys("AppEvents\\Schemes\\Apps\\Halvo").size(), 9u);

    for (const std::string& path : ManifestPaths()) {
        SCOPED_TRACE(path);
        // The last argument turns exceptions off: a missing or broken manifest gives a value that
        // is not an object, and the next line fails the test instead of a throw ending it.
        const auto json = nlohmann::json::parse(Read(path), nullptr, false);
        ASSERT_TRUE(json.is_object());
        EXPECT_EQ(json["path"], prog_ + "/ihalvo");
    }

    const std::string entry = Read(Data("applications/halvo.desktop"));
    // The line breaks on both sides pin the whole line, so neither a longer key nor extra
    // arguments would match.
    EXPECT_NE(entry.find("\nExec=" + prog_ + "/halvo %U\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-halvo-queue;\n"), std::string::npos);
    EXPECT_NE(entry.find("\nIcon=halvo\n"), std::string::npos);
    EXPECT_NE(Read(Data("mime/packages/halvo.xml")).find("<glob pattern=\"*.dlq\"/>"), std::string::npos);
    EXPECT_EQ(Read(Data("icons/hicolor/scalable/mimetypes/application-x-halvo-queue.svg")),
              Read(prog_ + "/icons/application-x-halvo-queue.svg"));
    EXPECT_TRUE(platform::FileExists(Data("icons/hicolor/scalable/apps/halvo.svg")));

    // The desktop's databases now know the type (when their tools are installed).
    if (!testsupport::FindProgram("update-mime-database").empty()) {
        EXPECT_NE(Read(Data("mime/globs2")).find("application/x-halvo-queue:*.dlq"), std::string::npos);
    }
    if (!testsupport::FindProgram("update-desktop-database").empty()) {
        EXPECT_NE(Read(Data("applications/mimeinfo.cache")).find("application/x-halvo-queue=halvo.desktop"),
                  std::string::npos);
    }
}

TEST_F(SetupTest, SetupThenUnSetupLeavesTheFoldersAsTheyWere) {
    // A user's own files in every folder Setup writes to, and the databases
    // built from them, as on a desktop in use.
    Put(root_ + "/config/chromium/NativeMessagingHosts/org.other.json", "{}");
    Put(home_ + "/.mozilla/native-messaging-hosts/org.other.json", "{}");
    Put(Data("applications/other.desktop"),
        "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=text/x-other;\n");
    Put(Data("mime/packages/other.xml"),
        "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"
        "<mime-type type=\"text/x-other\"><glob pattern=\"*.other\"/></mime-type></mime-info>\n");
    Put(Data("icons/hicolor/scalable/apps/other.svg"), "<svg/>");
    // The databases must exist before the snapshot. Otherwise files that the tools create during
    // Setup or UnSetup would count as left behind even though nothing else had changed.
    RunToolIfInstalled({"update-desktop-database", Data("applications")});
    RunToolIfInstalled({"update-mime-database", Data("mime")});
    const auto before = Snapshot();

    SetupFrom(FindSetupSources(prog_));
    // Shows that Setup changed something. If it did nothing, the comparison after UnSetup would
    // pass without proving anything.
    EXPECT_NE(Snapshot(), before);
    UnSetupAll();
    EXPECT_EQ(Snapshot(), before);
}

// Here the folders were missing too, so UnSetup must remove the ones Setup made but keep the empty
// config and data folders, which are in the first snapshot. The settings store must go as well,
// since it then holds nothing.
TEST_F(SetupTest, SetupThenUnSetupInAnEmptyHomeLeavesNothing) {
    const auto before = Snapshot();
    SetupFrom(FindSetupSources(prog_));
    UnSetupAll();
    EXPECT_EQ(Snapshot(), before);
}

// Setup writes a sound event's label and default only where none is stored, so running it again
// after an update must not undo what the user has changed.
TEST_F(SetupTest, SecondSetupKeepsTheUsersChoices) {
    SetupFrom(FindSetupSources(prog_));
    auto& store = HkeyCurrentUser();
    ASSERT_TRUE(RegWriteString(store, kLabel + "HalvoDlEnd\\", "My end"));
    ASSERT_TRUE(RegWriteString(store, kScheme + "HalvoDlEnd\\.default\\", "mine.wav"));
    ASSERT_TRUE(RegWriteString(store, kScheme + "HalvoDlEnd\\.current\\", "/home/me/bell.wav"));
    // An empty text is a stored value as well. The second Setup must not take it for a missing
    // one, and the "-" fallback below would reveal a deleted value.
    ASSERT_TRUE(RegWriteString(store, kScheme + "HalvoStart\\.current\\", ""));
    SetupFrom(FindSetupSources(prog_));
    EXPECT_EQ(RegReadString(store, kLabel + "HalvoDlEnd\\", "-"), "My end");
    EXPECT_EQ(RegReadString(store, kScheme + "HalvoDlEnd\\.default\\", "-"), "mine.wav");
    EXPECT_EQ(RegReadString(store, kScheme + "HalvoDlEnd\\.current\\", "-"), "/home/me/bell.wav");
    EXPECT_EQ(RegReadString(store, kScheme + "HalvoStart\\.current\\", "-"), "");
}

// The browser manifests need both the extension and the host, so either one missing is enough to
// leave them all out. The desktop entry, the MIME package and the sound events do not depend on
// them.
TEST_F(SetupTest, MissingExtensionOrHostSkipsOnlyTheBrowserEntries) {
    for (const std::string missing : {"extension", "ihalvo"}) {
        SCOPED_TRACE(missing);
        fs::rename(prog_ + "/" + missing, prog_ + "/" + missing + ".away");
        SetupFrom(FindSetupSources(prog_));
        for (const std::string& path : ManifestPaths()) EXPECT_FALSE(platform::FileExists(path)) << path;
        EXPECT_TRUE(platform::FileExists(Data("applications/halvo.desktop")));
        EXPECT_TRUE(platform::FileExists(Data("mime/packages/halvo.xml")));
        EXPECT_EQ(RegReadString(HkeyCurrentUser(), kLabel + "HalvoCompleted\\", ""), "Queue Completed");
        // Clears the home for the next round, whose expectations could otherwise be met by files
        // of this one. The rename that follows makes sure that only one part is missing at a time.
        UnSetupAll();
        fs::rename(prog_ + "/" + missing + ".away", prog_ + "/" + missing);
    }
}

// Puts one value under a neighbouring key next to the program's own, to show that removal stops at
// the program's key and does not take the parent with it.
TEST_F(SetupTest, UnSetupRemovesTheProgramsSettingsOnly) {
    auto& store = HkeyCurrentUser();
    ASSERT_TRUE(RegWriteString(store, "Software\\Korvel\\Halvo\\ExePath", "/usr/bin/halvo"));
    ASSERT_TRUE(RegWriteInt(store, "Software\\Korvel\\Halvo\\Settings\\General\\TryCount", 3));
    ASSERT_TRUE(RegWriteString(store, "Software\\Korvel\\Other\\Name", "kept"));
    SetupFrom(FindSetupSources(prog_));
    UnSetupAll();
    EXPECT_FALSE(store.KeyExists("Software\\Korvel\\Halvo"));
    EXPECT_FALSE(store.KeyExists(kLabel + "HalvoStart"));
    EXPECT_FALSE(store.KeyExists("AppEvents\\Schemes\\Apps\\Halvo"));
    EXPECT_EQ(RegReadString(store, "Software\\Korvel\\Other\\Name", ""), "kept");
    // The store still holds the other program's value, so its file has to stay. In an empty home
    // it is removed.
    EXPECT_TRUE(platform::FileExists(store.FilePath()));
}

TEST_F(SetupTest, ExportsRunThroughTheModuleNameFromTheProgramsFolder) {
    // The driver loads "Service.dll" beside itself, as the program does.
    fs::copy_file(SERVICE_TEST_DRIVER, prog_ + "/halvo");
    fs::copy_file(SERVICE_MODULE, prog_ + "/Service.so");
    // The order matters: UnSetup has to find what Setup wrote, and the checks after the loop
    // expect it gone. The unknown name makes the driver return 1, which shows that a 0 really
    // means the export was found and called.
    for (const char* exported : {"Setup", "UnSetup", "NoSuchExport"}) {
        testsupport::ProcessRunner driver;
        ASSERT_TRUE(driver.Start(prog_ + "/halvo", {exported}, root_ + "/driver.log"));
        // Bounded, so that a driver that hangs fails the test instead of blocking the run.
        ASSERT_TRUE(driver.WaitExit(std::chrono::seconds(30)));
        EXPECT_EQ(driver.ExitCode(), std::string(exported) == "NoSuchExport" ? 1 : 0) << exported;
        if (std::string(exported) == "Setup") {
            EXPECT_NE(Read(Data("applications/halvo.desktop")).find("Exec=" + prog_ + "/halvo %U"),
                      std::string::npos);
            EXPECT_EQ(nlohmann::json::parse(Read(ManifestPaths()[0]), nullptr, false)["path"], prog_ + "/ihalvo");
        }
    }
    EXPECT_FALSE(platform::FileExists(Data("applications/halvo.desktop")));
    EXPECT_FALSE(platform::FileExists(ManifestPaths()[2]));
}

// Installed from the package, the system's folders carry the desktop entry,
// MIME package, icons and host manifests: Setup registers only the sound
// events, so nothing in the user's folders shadows the system's files (or
// outlives the package). Installed below the user's own data folder, its
// entry there is the one Setup wrote, and Setup goes on writing it.
TEST_F(SetupTest, SystemInstallationGetsOnlyTheSoundEvents) {
    const std::string prefix = root_ + "/usr";
    fs::create_directories(prefix + "/bin");
    fs::create_directories(prefix + "/share/halvo");
    fs::copy(HALVO_BUILD_APP_DIR + std::string("/extension"), prefix + "/share/halvo/extension",
             fs::copy_options::recursive);
    Put(prefix + "/bin/ihalvo", "#!/bin/sh\n");
    Put(prefix + "/share/applications/halvo.desktop", "[Desktop Entry]\n");
    // Taken after the layout is built, so the installed files under usr belong to the expected
    // state, and a change to them would show as well.
    const auto before = Snapshot();

    // Only the bin folder is passed in; the extension and the desktop entry are found in the share
    // folder beside it.
    const SetupSources system = FindSetupSources(prefix + "/bin");
    EXPECT_TRUE(system.systemIntegration);
    SetupFrom(system);
    EXPECT_EQ(RegReadString(HkeyCurrentUser(), kLabel + "HalvoCompleted\\", ""), "Queue Completed");
    auto after = Snapshot();
    // erase returns the entry after the removed one, so the loop advances only when it keeps an
    // entry. Keys are relative to root_ and therefore begin with "/config".
    for (auto it = after.begin(); it != after.end();) {
        // The store is the one thing written.
        if (it->first.rfind("/config/Halvo", 0) == 0) it = after.erase(it);
        else ++it;
    }
    EXPECT_EQ(after, before);
    UnSetupAll();

    // The same layout in the user's data folder: a per-user installation.
    setenv("XDG_DATA_HOME", (prefix + "/share").c_str(), 1);
    EXPECT_FALSE(FindSetupSources(prefix + "/bin").systemIntegration);
    SetupFrom(FindSetupSources(prefix + "/bin"));
    EXPECT_TRUE(platform::FileExists(ManifestPaths()[0]));
    // The entry put there earlier had no Exec line, so finding one proves that Setup wrote the
    // file anew.
    EXPECT_NE(Read(prefix + "/share/applications/halvo.desktop").find("Exec=" + prefix + "/bin/halvo"),
              std::string::npos);
}

// A plain path stays as it is, and a space calls for double quotes, inside which a quote, dollar
// sign, backtick or backslash gets a backslash before it. A percent sign is doubled instead,
// because a single one begins a field code such as %U. The path /a b\c/halvo shows both layers:
// its one backslash becomes two in the argument and four in the file, and %U stays outside the
// quotes.
TEST(DesktopExecArgumentTest, QuotesWhatTheExecKeyReserves) {
    struct Case {
        std::string path, argument;
    };
    const Case cases[] = {
        {"/usr/bin/halvo", "/usr/bin/halvo"},
        {"/opt/my apps/halvo", "\"/opt/my apps/halvo\""},
        {"/opt/a\"b$c`d\\e/halvo", "\"/opt/a\\\"b\\$c\\`d\\\\e/halvo\""},
        {"/opt/100%/halvo", "/opt/100%%/halvo"},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopExecArgument(c.path), c.argument) << c.path;
    // In the file a backslash is written twice more (string escapes come first when read).
    EXPECT_NE(DesktopEntryText("/a b\\c/halvo").find("Exec=\"/a b\\\\\\\\c/halvo\" %U\n"), std::string::npos);
}

}  // namespace
