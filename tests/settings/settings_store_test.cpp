// The ten groups against the user's settings store: defaults, round trip,
// the sections and value names they use, the FTP proxy credentials' defaults.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/settings_store.h"
#include "settings/section_values.h"
#include "settings/settings_groups.h"
#include "tests/platform/temp_env.h"

namespace {

// Checks the settings groups from both sides: through their own Load and Save, and through the raw
// store that this accessor returns. Changed supplies a set of altered groups that the tests save,
// or load over to see what Load replaces. Tests that need a particular store content write it
// directly under SectionKey(section) before calling Load. The groups hold copies, so a change in
// the store reaches them only with the next Load.
platform::SettingsStore& Store() { return platform::SettingsStore::User(); }

// Every field differs from its default.
struct Changed {
    // The lists fill the members by position, so a member inserted or moved in a group shifts the
    // values after it. The -3 is TryDelay, which the store keeps as the unsigned 4294967293 and
    // Load has to turn back into -3.
    GeneralSettings general{1, 0, 0, 0, 7, 1, 0, 4096, -3};
    // The user names and passwords all differ, so an exchange between the FTP and HTTP ones shows
    // in the comparison.
    ProxySettings proxy{"ERR1,ERR2", "ftp-pw", "ftp-user", "http-pw", "http-user", 1, 1, 0, 77,
                        "ftp.proxy:21", "web.proxy:8080", 1, 1};
    UrlSettings url{"http://h/f.zip", "some info", "/tmp/in", "f2.zip", 1, 1, "pw", "user", ""};
    FtpSettings ftp{0, 0, 1, 45, 1, 1, "mirror@example.org"};
    ProgramSettings program{1, 1, 60, 1, -1, 0, 9, 0, 0, 1};
    ColumnSettings columns = [] {
        ColumnSettings c;
        for (int i = 0; i < kColumnCount; ++i) {
            c.Shown(i) = 0;
            // Gives each column its own width, 10 for index 0, 11 for index 1 and so on, so that
            // mixed up columns do not compare equal.
            c.Width(i) = 10 + i;
        }
        // Has to follow the loop, which would overwrite it. It makes one width negative, to be
        // saved and loaded with its sign.
        c.WURL = -1;
        c.NumberFormat = 2;
        c.TimeFormat = 1;
        return c;
    }();
    LogSettings log{5000};
    LimitSettings limit{0, 1, 2};
    HttpSettings http{31, 6, "My Agent/1.0", "/etc/halvo/ca.pem", "/etc/halvo/certs"};
    MonitorSettings monitor{1, 0, ".txt;.php"};

    // EXPECT rather than ASSERT lets the remaining groups be saved when one fails.
    void SaveAll() const {
        EXPECT_TRUE(general.Save());
        EXPECT_TRUE(proxy.Save());
        EXPECT_TRUE(url.Save());
        EXPECT_TRUE(ftp.Save());
        EXPECT_TRUE(program.Save());
        EXPECT_TRUE(columns.Save());
        EXPECT_TRUE(log.Save());
        EXPECT_TRUE(limit.Save());
        EXPECT_TRUE(http.Save());
        EXPECT_TRUE(monitor.Save());
    }
};

using SettingsStoreTest = TempEnvTest;

TEST_F(SettingsStoreTest, FreshStoreGivesTheDefaultsOfEveryValue) {
    Changed c;  // Load must overwrite every field, not only the ones it finds
    c.general.Load();
    c.proxy.Load();
    c.url.Load();
    c.ftp.Load();
    c.program.Load();
    c.columns.Load();
    c.log.Load();
    c.limit.Load();
    c.http.Load();
    c.monitor.Load();

    // This list and the FTP one stop before the group's last members. Those keep the initial
    // values from their declaration, so the comparison also requires Load to give the same
    // defaults as the declaration does.
    EXPECT_EQ(c.general, (GeneralSettings{0, 1, 1, 1, 100, 0, 1, 1000, 30}));
    EXPECT_EQ(c.proxy, (ProxySettings{"HTTP/1., <HTML>", "", "", "", "", 0, 0, 1, 2000, "", "", 0, 0}));
    EXPECT_EQ(c.url, (UrlSettings{"", "", "", "", 0, 0, "", "", ""}));
    EXPECT_EQ(c.ftp, (FtpSettings{1, 1, 0, 300, 0, 0}));
    EXPECT_EQ(c.program, (ProgramSettings{0, 0, 600, 0, 600, 1, 5, 1, 1, 0}));
    EXPECT_EQ(c.log.MaxLogLines, 100);
    EXPECT_EQ(c.limit, (LimitSettings{5, 200, 1000}));
    EXPECT_EQ(c.http, (HttpSettings{300, 0, "", "", ""}));
    EXPECT_EQ(c.monitor, (MonitorSettings{0, 1, ".htm,.html,.asp"}));

    // Pairs of shown and width, one pair for each column, then the number and time formats.
    const ColumnSettings expectedColumns{1, 65, 1, 130, 1, 80, 1, 80, 1, 300, 1, 65,
                                         1, 46, 1, 32, 1, 63, 1, 60, 1, 290, 0, 0};
    EXPECT_EQ(c.columns, expectedColumns);
    // Loading wrote nothing.
    EXPECT_FALSE(Store().KeyExists(platform::kAppRootKey));
}

TEST_F(SettingsStoreTest, SavedValuesComeBackAndNothingElse) {
    const Changed saved;
    saved.SaveAll();

    Changed loaded;
    // A new Changed already equals what was saved, so a Load that did nothing would pass. Each
    // group is therefore set back to its defaults first, and the saved values can then only come
    // from the store.
    loaded.general = {};
    loaded.general.Load();
    loaded.proxy = {};
    loaded.proxy.Load();
    loaded.url = {};
    loaded.url.Load();
    loaded.ftp = {};
    loaded.ftp.Load();
    loaded.program = {};
    loaded.program.Load();
    loaded.columns = {};
    loaded.columns.Load();
    loaded.log = {};
    loaded.log.Load();
    loaded.limit = {};
    loaded.limit.Load();
    loaded.http = {};
    loaded.http.Load();
    loaded.monitor = {};
    loaded.monitor.Load();

    EXPECT_EQ(loaded.general, saved.general);
    EXPECT_EQ(loaded.proxy, saved.proxy);
    EXPECT_EQ(loaded.url, saved.url);
    EXPECT_EQ(loaded.ftp, saved.ftp);
    EXPECT_EQ(loaded.program, saved.program);
    EXPECT_EQ(loaded.columns, saved.columns);
    EXPECT_EQ(loaded.log, saved.log);
    EXPECT_EQ(loaded.limit, saved.limit);
    EXPECT_EQ(loaded.http, saved.http);
    EXPECT_EQ(loaded.monitor, saved.monitor);
}

TEST_F(SettingsStoreTest, GroupsUseTheirSectionsAndValueNames) {
    Changed().SaveAll();
    // Holds the complete set of names for each section. As whole sets are compared, a value
    // written under a new name fails just as a missing one does, and a new setting needs its name
    // added here.
    const std::map<std::string, std::set<std::string>> expected = {
        {"Settings\\General",
         {"DeleteAfterDownload", "HideFiles", "AutoRestart", "AutoStart", "TryCount", "NoOverWrite",
          "SetTime", "BlockSize", "TryDelay", "Connections", "MinPieceSize"}},
        {"Settings\\Proxy",
         {"ProxyError", "FtpPassword", "FtpUserName", "HttpPassword", "HttpUserName",
          "FtpProxyType", "ForceReload", "SmartRollback", "Rollback", "FtpProxyAddress",
          "HttpProxyAddress", "UseFtpProxy", "UseHttpProxy"}},
        {"Settings\\Url",
         {"Url", "Info", "StoreIn", "SaveAs", "Advanced", "Login", "Password", "UserName", "Checksum"}},
        {"Settings\\FTP",
         {"CreateDirs", "IncludeSubdirs", "NotSendQuit", "FtpTimeOut", "AsciiMode", "PasvMode",
          "AnonymousPassword"}},
        {"Settings\\Log", {"MaxLogLines"}},
        {"Settings\\Columns",
         {"Elapsed", "WElapsed", "FileName", "WFileName", "LocalFileSize", "WLocalFileSize",
          "FileSize", "WFileSize", "Info", "WInfo", "Left", "WLeft", "Pause", "WPause", "Percent",
          "WPercent", "Speed", "WSpeed", "Try", "WTry", "URL", "WURL", "NumberFormat",
          "TimeFormat"}},
        // Program, limits, HTTP and clipboard monitor share one section.
        {"Settings",
         {"DisableSounds", "ExitNoActive", "ExitNoActiveTime", "ExitNoData", "ExitNoDataTime",
          "AutoSave", "AutoSaveInterval", "CloseAsMinimize", "OneInstance", "UpdateDescription",
          "MaxActive", "LimitSuspend", "LimitCooperative", "HttpTimeout", "UserAgent",
          "UserAgentStr", "CaFile", "CaFolder", "VerifyDigest", "KeepAlive", "MonitorClipboard", "PasteConfirm", "IgnoreExt"}},
    };
    for (const auto& [section, names] : expected) {
        const std::vector<std::string> found = Store().ValueNames(SectionKey(section));
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), names) << section;
    }
    // Integers are numbers in the store, texts are texts.
    EXPECT_EQ(Store().ReadDword(SectionKey("Settings\\General"), "TryDelay"),
              static_cast<std::uint32_t>(-3));
    EXPECT_EQ(Store().ReadString(SectionKey("Settings"), "UserAgentStr"), "My Agent/1.0");
    // Values of other parts of the program in the same section survive a save.
    EXPECT_TRUE(platform::WriteProfileString("Settings", "LangDll", "HalvoRu.dll"));
    // Save may touch only its own names. If it cleared the section first, it would also wipe the
    // values of the other groups that share it.
    ProgramSettings().Save();
    EXPECT_EQ(platform::GetProfileString("Settings", "LangDll", ""), "HalvoRu.dll");
}

TEST_F(SettingsStoreTest, ValueOfAnotherTypeGivesTheDefault) {
    const std::string general = SectionKey("Settings\\General");
    // Text where a number belongs, and below it a number where text belongs. The "12" is not
    // converted: TryCount becomes 100, its default.
    Store().WriteString(general, "TryCount", "12");
    Store().WriteDword(SectionKey("Settings"), "IgnoreExt", 5);
    GeneralSettings g;
    g.Load();
    EXPECT_EQ(g.TryCount, 100);
    MonitorSettings m;
    m.Load();
    EXPECT_EQ(m.IgnoreExt, ".htm,.html,.asp");
}

TEST_F(SettingsStoreTest, FtpProxyCredentialsDefaultToTheHttpOnes) {
    const std::string proxy = SectionKey("Settings\\Proxy");
    // An older store: plain values, HTTP credentials only.
    Store().WriteString(proxy, "HttpUserName", "u");
    // Written without protection, and Load must still return it as it stands.
    Store().WriteString(proxy, "HttpPassword", "p");
    ProxySettings p;
    p.Load();
    EXPECT_EQ(p.FtpUserName, "u");
    EXPECT_EQ(p.FtpPassword, "p");

    // Stored FTP values win, even empty ones.
    Store().WriteString(proxy, "FtpUserName", "");
    // A value that is present counts even when empty; only an absent one falls back to the HTTP
    // credential. So the user name becomes empty here instead of "u".
    Store().WriteString(proxy, "FtpPassword", "fp");
    p.Load();
    EXPECT_EQ(p.FtpUserName, "");
    EXPECT_EQ(p.FtpPassword, "fp");

    // The default is the opened HTTP password, not its protected form.
    ProxySettings saved;
    saved.HttpPassword = "secret";
    ASSERT_TRUE(saved.Save());
    // Save also wrote the empty FTP password, and a stored empty value would win. It has to be
    // deleted before the fallback can apply.
    Store().DeleteValue(proxy, "FtpPassword");
    p.Load();
    EXPECT_EQ(p.FtpPassword, "secret");
}

TEST(ColumnSettingsTest, ResetRestoresEveryDefaultColumnAndBothFormats) {
    // Works on the object alone, with no Load or Save, so it needs no store fixture.
    ColumnSettings c;
    for (int i = 0; i < kColumnCount; ++i) {
        c.Shown(i) = 0;
        c.Width(i) = 1;
    }
    c.NumberFormat = 2;
    c.TimeFormat = 1;
    c.Reset();
    for (int i = 0; i < kColumnCount; ++i) {
        // Relies on DefaultColumns having the same order as the indexes of Shown and Width.
        EXPECT_EQ(c.Shown(i), DefaultColumns[i].shown) << DefaultColumns[i].shownName;
        EXPECT_EQ(c.Width(i), DefaultColumns[i].width) << DefaultColumns[i].widthName;
    }
    EXPECT_EQ(c.NumberFormat, 0);
    EXPECT_EQ(c.TimeFormat, 0);
    // The index accessors reach the named fields.
    c.Width(ColumnSettings::kUrl) = 123;
    c.Shown(ColumnSettings::kPause) = 0;
    EXPECT_EQ(c.WURL, 123);
    EXPECT_EQ(c.Pause, 0);
}

}  // namespace
