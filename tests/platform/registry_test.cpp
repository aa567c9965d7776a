/*
 * Drives the registry-style calls and the profile calls against the current-user settings store in
 * a temporary home. A value is written through one interface and read back through another, so
 * both must agree on how a path maps to a key and a value name. Reads take a fallback that comes
 * back when the value is missing or of another type.
 */
#include "platform/registry.h"

#include "platform/profile.h"
#include "temp_env.h"

namespace {

using Registry = TempEnvTest;

// The text after the last backslash is the value name; when nothing follows it, the path means the
// key's default value.
TEST_F(Registry, PathsSplitIntoKeyAndValueWithTrailingSlashForDefault) {
    platform::SettingsStore& root = HkeyCurrentUser();
    const std::string scheme = "AppEvents\\Schemes\\Apps\\Halvo\\HalvoDlEnd\\.current\\";
    EXPECT_EQ(RegReadString(root, scheme, "="), "=");
    EXPECT_EQ(RegWriteString(root, scheme, "/snd/end.wav"), 1);
    EXPECT_EQ(RegReadString(root, scheme, "="), "/snd/end.wav");
    // Asks the store itself for the empty value name, and spells the key .Current instead of
    // .current, so case must not matter.
    EXPECT_EQ(root.ReadString("AppEvents\\Schemes\\Apps\\Halvo\\HalvoDlEnd\\.Current", ""),
              "/snd/end.wav");

    setenv("HALVO_REG_TEST_DIR", "/usr/share/sounds", 1);
    EXPECT_EQ(RegWriteExpandString(root, "AppEvents\\Schemes\\Apps\\Halvo\\HalvoDlEnd\\.Default\\",
                                   "%HALVO_REG_TEST_DIR%/end.wav"), 1);
    EXPECT_EQ(RegReadString(root, "AppEvents\\Schemes\\Apps\\Halvo\\HalvoDlEnd\\.Default\\", ""),
              "/usr/share/sounds/end.wav");
    unsetenv("HALVO_REG_TEST_DIR");

    EXPECT_EQ(RegReadInt(root, "Software\\Korvel\\Halvo\\Settings\\OneInstance", 1), 1);
    EXPECT_EQ(RegWriteInt(root, "Software\\Korvel\\Halvo\\Settings\\OneInstance", 0), 1);
    EXPECT_EQ(RegReadInt(root, "Software\\Korvel\\Halvo\\Settings\\OneInstance", 1), 0);
    // As an unsigned 32-bit number -5 is 4294967291, so the read has to restore the sign.
    EXPECT_EQ(RegWriteInt(root, "Software\\Korvel\\Halvo\\Settings\\Neg", -5), 1);
    EXPECT_EQ(RegReadInt(root, "Software\\Korvel\\Halvo\\Settings\\Neg", 0), -5);
    EXPECT_EQ(RegReadInt(root, scheme, 9), 9) << "text is not a number";
    EXPECT_EQ(RegReadString(root, "Software\\Korvel\\Halvo\\Settings\\Neg", "d"), "d");

    EXPECT_EQ(RegWriteString(root, "NoKey", "x"), 0) << "a value needs a key";
    EXPECT_EQ(RegDeleteTree(root, "AppEvents\\Schemes\\Apps\\Halvo"), 1);
    EXPECT_EQ(RegReadString(root, scheme, "gone"), "gone");
    EXPECT_EQ(RegDeleteTree(root, "AppEvents\\Schemes\\Apps\\Halvo"), 0);
}

TEST_F(Registry, ProfileLivesBelowTheProgramRootKey) {
    EXPECT_EQ(platform::GetProfileInt("Settings\\General", "TryCount", 5), 5);
    EXPECT_TRUE(platform::WriteProfileInt("Settings\\General", "TryCount", 12));
    EXPECT_TRUE(platform::WriteProfileString("Settings\\General", "Folder", "/home/u/dl"));
    // An empty section means the program root key itself, so Build sits directly in
    // Software\Korvel\Halvo.
    EXPECT_TRUE(platform::WriteProfileString("", "Build", "157"));
    EXPECT_EQ(platform::GetProfileInt("settings\\general", "trycount", 5), 12);
    EXPECT_EQ(platform::GetProfileString("Settings\\General", "Folder", ""), "/home/u/dl");
    EXPECT_EQ(platform::GetProfileString("Settings\\General", "TryCount", "none"), "none");
    EXPECT_EQ(RegReadString(HkeyCurrentUser(), "Software\\Korvel\\Halvo\\Build", ""), "157");
    EXPECT_EQ(RegReadInt(HkeyCurrentUser(), "Software\\Korvel\\Halvo\\Settings\\General\\TryCount", 0), 12);
}

}  // namespace
