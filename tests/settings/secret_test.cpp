// Protected passwords: never in clear in the store file, opened only with the
// user's key, older plain values still read.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "settings/proxy_settings.h"
#include "settings/secret.h"
#include "settings/section_values.h"
#include "settings/url_settings.h"
#include "tests/platform/temp_env.h"

namespace {

// Checks secret sealing at two levels: ProtectSecret and UnprotectSecret called directly, and the
// Save and Load of the groups that hold passwords. The tests also look beneath those calls, since
// FileText returns a file's raw bytes and WriteFile swaps in a key file of the test's choice. Both
// files lie in the fixture's temporary environment. Order matters where a key is replaced: the
// value must be sealed under the old key first.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The unnamed stream dies at the end of the statement, which flushes and closes the file, so the
// next call already sees the new bytes.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

using SecretTest = TempEnvTest;

TEST_F(SecretTest, PasswordsAreNotReadableInTheStoreFile) {
    ProxySettings proxy;
    proxy.HttpPassword = "Http-Pa55word";
    proxy.FtpPassword = "Ftp-Pa55word";
    UrlSettings url;
    url.Password = "Url-Pa55word";
    url.UserName = "visible-user";
    ASSERT_TRUE(proxy.Save());
    ASSERT_TRUE(url.Save());

    platform::SettingsStore& store = platform::SettingsStore::User();
    const std::string file = FileText(store.FilePath());
    // Finding the unprotected user name proves the file was really written and read; on an empty
    // text the searches below would pass for nothing.
    ASSERT_NE(file.find("visible-user"), std::string::npos);
    // The last entry is common to all three passwords and catches a form that hides only their
    // ends.
    for (const char* secret : {"Http-Pa55word", "Ftp-Pa55word", "Url-Pa55word", "Pa55"})
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
    // Reads past UrlSettings::Load, which would hand back the opened password instead of the
    // stored form.
    const auto raw = store.ReadString(SectionKey("Settings\\Url"), "Password");
    ASSERT_TRUE(raw);
    EXPECT_TRUE(IsProtectedSecret(*raw));

    // Fresh objects, so the passwords can only come from the store.
    ProxySettings p;
    p.Load();
    UrlSettings u;
    u.Load();
    EXPECT_EQ(p.HttpPassword, "Http-Pa55word");
    EXPECT_EQ(p.FtpPassword, "Ftp-Pa55word");
    EXPECT_EQ(u.Password, "Url-Pa55word");
    EXPECT_EQ(Mode(SecretKeyPath()), 0600);
    EXPECT_EQ(Mode(store.FilePath()), 0600);
}

TEST_F(SecretTest, PlainValueOfAnOlderStoreIsStillRead) {
    // Writing straight to the store skips the sealing done by Save.
    platform::SettingsStore::User().WriteString(SectionKey("Settings\\Url"), "Password", "old-plain");
    UrlSettings u;
    u.Load();
    EXPECT_EQ(u.Password, "old-plain");
    // Saving it again protects it.
    ASSERT_TRUE(u.Save());
    EXPECT_TRUE(IsProtectedSecret(
        *platform::SettingsStore::User().ReadString(SectionKey("Settings\\Url"), "Password")));
}

TEST_F(SecretTest, AnotherKeyOpensNothingAndTheSealedFormIsNeverUsed) {
    UrlSettings url;
    url.Password = "pw";
    ASSERT_TRUE(url.Save());
    // 32 bytes is the length of a proper key file, so the failure tested is that of a wrong key,
    // not of a damaged file.
    WriteFile(SecretKeyPath(), std::string(32, 'k'));  // another user's (or a new) key

    UrlSettings u;
    // Without this preset an empty result would also come from a Load that left the field alone.
    u.Password = "stale";
    u.Load();
    EXPECT_EQ(u.Password, "");
}

TEST_F(SecretTest, RoundTripOfAnyBytes) {
    std::string binary;
    // The cast keeps i * 7 modulo 256. As 7 is odd, the first 256 steps give each byte value once,
    // zero and both line break characters included.
    for (int i = 0; i < 1000; ++i) binary += static_cast<char>(i * 7);
    for (const std::string& plain : {std::string("a"), std::string("p\xc3\xa4ss w=rd;"), binary}) {
        const auto sealed = ProtectSecret(plain);
        ASSERT_TRUE(sealed);
        EXPECT_TRUE(IsProtectedSecret(*sealed));
        // The sealed form stays on one line even for the binary input, which contains CR and LF.
        EXPECT_EQ(sealed->find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(UnprotectSecret(*sealed), plain);
        EXPECT_NE(ProtectSecret(plain), sealed) << "a fresh nonce each time";
    }
    // Empty text is the exception: it stays empty, with no marker and no nonce.
    EXPECT_EQ(ProtectSecret(""), "");
    EXPECT_EQ(UnprotectSecret(""), "");
}

TEST_F(SecretTest, DamagedProtectedValuesAreRefused) {
    const std::string sealed = *ProtectSecret("password");
    const std::string marker = kSecretMarker;
    std::string flipped = sealed;
    // Picks a character that surely differs: 'A' becomes 'B', anything else becomes 'A'. The
    // sealed text must be longer than the marker plus 40 characters.
    flipped[marker.size() + 40] = flipped[marker.size() + 40] == 'A' ? 'B' : 'A';
    // Each entry keeps the marker, so none may pass as a plain value of an older store.
    const std::vector<std::string> damaged = {
        marker,
        marker + "!!!!",
        marker + "AAAA",                              // shorter than nonce and tag
        sealed.substr(0, sealed.size() - 4),          // cut short
        flipped,                                      // altered
        sealed + "AAAA",                              // extended
        marker + std::string(5000, '/'),
    };
    // nullopt is not the same as "", which is the valid result for an empty secret.
    for (const std::string& d : damaged) EXPECT_EQ(UnprotectSecret(d), std::nullopt) << d;
}

TEST_F(SecretTest, DamagedKeyFileIsKeptAsideAndReplaced) {
    WriteFile(SecretKeyPath(), "short");
    const auto sealed = ProtectSecret("pw");
    ASSERT_TRUE(sealed);
    // Opening works only if the replacement key was also saved where the next call finds it.
    EXPECT_EQ(UnprotectSecret(*sealed), "pw");
    EXPECT_EQ(FileText(SecretKeyPath()).size(), 32u);
    EXPECT_EQ(Mode(SecretKeyPath()), 0600);
    bool keptAside = false;
    // The directory order is unspecified and other files lie there too, so the matches are
    // gathered with |= over all entries.
    for (const auto& e : std::filesystem::directory_iterator(root_ + "/config/Halvo"))
        keptAside |= e.path().filename().string().starts_with("registry.key.damaged-");
    EXPECT_TRUE(keptAside);
}

// The parent must not seal anything before the forks, or the key would already exist and there
// would be no race.
TEST_F(SecretTest, ProcessesMakingTheFirstKeyAtOnceAgreeOnIt) {
    constexpr int kChildren = 6;
    std::vector<std::pair<pid_t, int>> children;
    for (int i = 0; i < kChildren; ++i) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            const auto sealed = ProtectSecret("shared-" + std::to_string(i));
            const std::string out = sealed.value_or("");
            const bool ok = write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
            // _exit ends the child here, so it never runs the fixture's cleanup or the remaining
            // tests.
            _exit(ok && sealed ? 0 : 1);
        }
        // The parent has to close its copy of the write end, or the read loop below would never
        // see the end of the data.
        close(fds[1]);
        children.emplace_back(pid, fds[0]);
    }
    for (int i = 0; i < kChildren; ++i) {
        std::string sealed;
        char buf[512];
        ssize_t n;
        while ((n = read(children[i].second, buf, sizeof buf)) > 0) sealed.append(buf, n);
        close(children[i].second);
        int status = 0;
        waitpid(children[i].first, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The parent opens every child's value with the one key left in the file; a child that had
        // sealed with a key of its own would give nullopt.
        EXPECT_EQ(UnprotectSecret(sealed), "shared-" + std::to_string(i));
    }
}

}  // namespace
