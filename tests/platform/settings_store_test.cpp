/*
 * Checks the settings store through its file: values are written with one store object and read
 * with a second one on the same path, so that a result cannot come from the writer's memory alone.
 * On that base the tests cover name matching, tree deletion, several writers at once, damaged or
 * unreadable files, and batches. Each test works in its own temporary folder, and a missing file
 * counts as an empty store.
 */
#include "platform/settings_store.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/diagnostics.h"
#include "platform/files.h"
#include "temp_env.h"

namespace {

using platform::SettingsStore;
using platform::StoreValue;
using platform::ValueType;

class Store : public TempEnvTest {
protected:
    std::string StorePath() const { return root_ + "/config/Halvo/registry.reg"; }
    // Lists the copies kept of damaged files, as full paths. A folder that cannot be opened gives
    // an empty list, the same as no copies.
    std::vector<std::string> AsideFiles() const {
        std::vector<std::string> out;
        if (DIR* d = opendir((root_ + "/config/Halvo").c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name).find(".damaged-") != std::string::npos)
                    out.push_back(root_ + "/config/Halvo/" + e->d_name);
            closedir(d);
        }
        return out;
    }
};

TEST_F(Store, ValuesSurviveAReopenWithTypesAndPrivateModes) {
    SettingsStore& s = SettingsStore::User();
    ASSERT_EQ(s.FilePath(), StorePath());
    const std::string key = "Software\\Korvel\\Halvo\\Settings\\General";
    EXPECT_TRUE(s.WriteString(key, "Text", "line1\nline2 \"q\" \\ end"));
    EXPECT_TRUE(s.WriteDword(key, "Count", 42));
    // The variable is still unset here and gets its value after the write. Reading /srv/dl later
    // proves that expansion happens at the read and that the file holds the unexpanded text.
    EXPECT_TRUE(s.WriteExpandString(key, "Folder", "$HALVO_STORE_TEST_VAR/dl"));
    EXPECT_TRUE(s.WriteString(key, "", "the default"));
    // The file is for its owner alone, and so is the folder the store made for it.
    EXPECT_EQ(Mode(StorePath()), 0600);
    EXPECT_EQ(Mode(root_ + "/config/Halvo"), 0700);

    setenv("HALVO_STORE_TEST_VAR", "/srv", 1);
    SettingsStore fresh(StorePath());
    EXPECT_EQ(fresh.ReadString(key, "Text"), "line1\nline2 \"q\" \\ end");
    EXPECT_EQ(fresh.ReadDword(key, "Count"), 42u);
    EXPECT_EQ(fresh.ReadString(key, "Count"), std::nullopt) << "a number is not text";
    EXPECT_EQ(fresh.ReadDword(key, "Text"), std::nullopt);
    EXPECT_EQ(fresh.ReadString(key, "Folder"), "/srv/dl");
    // Read returns the stored value with its type, while ReadString expands it. Code that copies
    // or rewrites a value needs this raw form, or the variable would be lost.
    auto raw = fresh.Read(key, "Folder");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type, ValueType::ExpandString);
    EXPECT_EQ(raw->text, "$HALVO_STORE_TEST_VAR/dl");
    EXPECT_EQ(fresh.ReadString(key, ""), "the default");
    EXPECT_EQ(fresh.ReadString(key, "Missing"), std::nullopt);
    EXPECT_EQ(fresh.ReadString("No\\Such\\Key", "Text"), std::nullopt);
    unsetenv("HALVO_STORE_TEST_VAR");

    EXPECT_FALSE(s.WriteString("", "x", "y")) << "no key";
    // The file is made of lines, so a line break in a key name would split its header. In value
    // text a line break is fine, because it is escaped there.
    EXPECT_FALSE(s.WriteString("Bad\nKey", "x", "y"));
}

TEST_F(Store, NamesIgnoreCaseAndKeepTheirSpelling) {
    SettingsStore s(StorePath());
    ASSERT_TRUE(s.WriteDword("Software\\Korvel\\Halvo\\Debug", "Level 1", 1));
    EXPECT_EQ(s.ReadDword("SOFTWARE\\korvel\\HALVO\\debug", "LEVEL 1"), 1u);
    ASSERT_TRUE(s.WriteDword("software\\KORVEL\\halvo\\DEBUG", "level 1", 7));
    // Both writes hit the same value, so one name remains, and it takes the spelling of the latest
    // write. A key differs: it keeps the spelling it was created with, as Debug shows below.
    EXPECT_EQ(s.ValueNames("Software\\Korvel\\Halvo\\Debug"), std::vector<std::string>{"level 1"});
    EXPECT_EQ(s.ReadDword("Software\\Korvel\\Halvo\\Debug", "Level 1"), 7u);
    // Writing a value creates the whole path, so every parent is a key in its own right.
    EXPECT_TRUE(s.KeyExists("SOFTWARE\\KORVEL"));
    EXPECT_EQ(s.SubKeys("software\\korvel\\halvo"), std::vector<std::string>{"Debug"});
}

TEST_F(Store, DeleteTreeRemovesKeyAndEverythingBelowOnly) {
    SettingsStore s(StorePath());
    ASSERT_TRUE(s.WriteString("A\\B\\C", "v", "1"));
    ASSERT_TRUE(s.WriteString("A\\B\\C\\D", "v", "2"));
    ASSERT_TRUE(s.WriteString("A\\BB", "v", "3"));      // shares the text prefix, not the key
    ASSERT_TRUE(s.WriteString("A\\B", "v", "4"));
    // SubKeys gives the direct children alone: A\B\C and A\B\C\D do not show up under A.
    EXPECT_EQ(s.SubKeys("A"), (std::vector<std::string>{"B", "BB"}));

    EXPECT_TRUE(s.DeleteTree("a\\b"));
    EXPECT_FALSE(s.KeyExists("A\\B"));
    EXPECT_FALSE(s.KeyExists("A\\B\\C\\D"));
    EXPECT_EQ(s.ReadString("A\\BB", "v"), "3");
    EXPECT_TRUE(s.KeyExists("A"));
    EXPECT_FALSE(s.DeleteTree("A\\B")) << "already gone";

    EXPECT_TRUE(s.DeleteValue("A\\BB", "V"));
    EXPECT_FALSE(s.DeleteValue("A\\BB", "v"));
    EXPECT_TRUE(s.KeyExists("A\\BB")) << "a key outlives its last value";
}

// Siblings whose names go on with a character that sorts before "\" (a blank,
// "!", a digit) sit between a key and its children in the sorted file.
TEST_F(Store, DeleteTreeReachesChildrenPastSiblingsThatSortBeforeTheSeparator) {
    // With "a b" the sorted order is "a", "a b", "a\a", "a\a\deep", because a blank (0x20) sorts
    // before the backslash (0x5c). A deletion that walks on from "a" and stops at the first name
    // outside the tree would end at "a b" and leave both children behind.
    for (const char* sibling : {"a b", "a!", "a0", "a-x"}) {
        SCOPED_TRACE(sibling);
        SettingsStore s(StorePath());
        ASSERT_TRUE(s.CreateKey(sibling));
        ASSERT_TRUE(s.WriteString("a\\a", "v", "1"));
        ASSERT_TRUE(s.WriteString("a\\a\\deep", "v", "2"));
        EXPECT_TRUE(s.DeleteTree("a"));
        EXPECT_FALSE(s.KeyExists("a\\a"));
        EXPECT_FALSE(s.DeleteTree("a")) << "already gone";
        EXPECT_TRUE(s.KeyExists(sibling));

        // A second store reads the file, so the deletion must have been written and not just made
        // in memory.
        SettingsStore reread(StorePath());
        EXPECT_FALSE(reread.KeyExists("a"));
        EXPECT_FALSE(reread.KeyExists("a\\a\\deep"));
        EXPECT_TRUE(reread.KeyExists(sibling));
        // The rounds share one file, so the sibling goes too and the next round starts without
        // keys.
        EXPECT_TRUE(reread.DeleteTree(sibling));
    }
}

// Two stores on one path stand for two programs. Each must notice that the other has changed the
// file, or it would answer from an outdated cache.
TEST_F(Store, ChangesOfAnotherWriterAreSeen) {
    SettingsStore a(StorePath());
    SettingsStore b(StorePath());
    ASSERT_TRUE(a.WriteDword("K", "n", 1));
    EXPECT_EQ(b.ReadDword("K", "n"), 1u);
    ASSERT_TRUE(b.WriteDword("K", "n", 2));
    ASSERT_TRUE(b.WriteDword("K", "m", 3));
    EXPECT_EQ(a.ReadDword("K", "n"), 2u);
    // a's next write starts from the file, not from its cache.
    ASSERT_TRUE(a.WriteDword("K", "o", 4));
    EXPECT_EQ(b.ReadDword("K", "m"), 3u);
    EXPECT_EQ(b.ReadDword("K", "o"), 4u);
}

// Each write is a read, change and replace of the whole file. If two processes could overlap in
// it, the later one would put back a state without the other's value. With 200 values from each
// process, the file must hold all 400 at the end.
TEST_F(Store, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kEach = 200;
    std::string path = StorePath();
    platform::CreateFolders(root_ + "/config/Halvo", 0700);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // The store is opened after the fork, so the children share no file handle or lock
            // inherited from the parent.
            SettingsStore s(path);
            bool ok = true;
            // The write stands before "&& ok", so one failure does not skip the writes after it,
            // yet ok stays false.
            for (int i = 0; i < kEach; ++i)
                ok = s.WriteDword("Proc" + std::to_string(c), "V" + std::to_string(i), i) && ok;
            // The child has to leave by _exit. Returning would run the fixture's TearDown in the
            // child and delete the folder while the other process still uses it.
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SettingsStore s(path);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(s.ValueNames("Proc" + std::to_string(c)).size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(s.ReadDword("Proc" + std::to_string(c), "V" + std::to_string(i)),
                      static_cast<std::uint32_t>(i));
    }
}

// Damage must cost no data: the valid start stays readable, and the damaged bytes are copied aside
// before the first write replaces the file.
TEST_F(Store, DamagedFileIsReadAsFarAsValidAndKeptAsideBeforeItIsReplaced) {
    std::vector<std::string> notices;
    // The handler refers to the local notices, so it is taken out again at the end of the test.
    platform::SetNoticeHandler([&](const std::string& t) { notices.push_back(t); });
    {
        SettingsStore s(StorePath());
        ASSERT_TRUE(s.WriteString("A", "first", "1"));
        ASSERT_TRUE(s.WriteString("B", "second", "2"));
        ASSERT_TRUE(s.WriteString("C", "third", "3"));
    }
    std::string text;
    ASSERT_EQ(platform::ReadWholeFile(StorePath(), text), 1);
    // The offset of the quoted name plus 5 keeps the opening quote and "thir". The line has no
    // closing quote, and everything after it is gone, the end line included.
    std::string damaged = text.substr(0, text.find("\"third\"") + 5);  // cut inside the name
    ASSERT_EQ(platform::WriteFileAtomically(StorePath(), damaged, 0600), 1);

    SettingsStore s(StorePath());
    EXPECT_EQ(s.ReadString("A", "first"), "1");
    EXPECT_EQ(s.ReadString("B", "second"), "2");
    EXPECT_EQ(s.ReadString("C", "third"), std::nullopt);
    EXPECT_TRUE(AsideFiles().empty()) << "reading changes nothing";

    ASSERT_TRUE(s.WriteString("D", "fourth", "4"));
    auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    std::string kept;
    ASSERT_EQ(platform::ReadWholeFile(aside[0], kept), 1);
    // The copy must match the damaged file byte for byte, including the broken last line that the
    // reader could not use.
    EXPECT_EQ(kept, damaged);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(aside[0]), std::string::npos);

    // The new file is whole again: the next write keeps nothing aside.
    ASSERT_TRUE(s.WriteString("D", "fifth", "5"));
    EXPECT_EQ(AsideFiles().size(), 1u);
    SettingsStore again(StorePath());
    EXPECT_EQ(again.ReadString("A", "first"), "1");
    EXPECT_EQ(again.ReadString("D", "fourth"), "4");
    platform::SetNoticeHandler(nullptr);
}

// When the old content cannot be read, a write has to fail, since saving would replace settings
// nobody has seen. The inner folder is the witness that nothing was removed.
TEST_F(Store, UnreadableFileIsNeverOverwritten) {
    // A folder where the file should be cannot be read as a file by anyone.
    SettingsStore s(root_ + "/config/Halvo/dir.reg");
    platform::CreateFolders(root_ + "/config/Halvo/dir.reg/inner");
    platform::SetNoticeHandler([](const std::string&) {});
    EXPECT_FALSE(s.WriteString("A", "v", "1"));
    platform::SetNoticeHandler(nullptr);
    EXPECT_TRUE(platform::IsDirectory(root_ + "/config/Halvo/dir.reg/inner"));
}

}  // namespace

namespace {

// Inside a batch, changes show in the store itself but reach the file at the commit, where they
// are merged into what the file holds by then.
TEST_F(Store, BatchWritesOnceAtCommitAndKeepsOtherWritersValues) {
    SettingsStore s(StorePath());
    SettingsStore other(StorePath());
    ASSERT_TRUE(s.WriteDword("K", "old", 1));
    {
        SettingsStore::Batch batch(s);
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(s.WriteDword("K", "v" + std::to_string(i), i));
        EXPECT_TRUE(s.DeleteValue("K", "old"));
        EXPECT_FALSE(s.DeleteValue("K", "never"));
        EXPECT_EQ(s.ReadDword("K", "v49"), 49u) << "the batch sees its own changes";
        {
            // The inner batch ends without a Commit of its own. Its value is not written at that
            // point and goes out with the outer batch.
            SettingsStore::Batch inner(s);
            ASSERT_TRUE(s.WriteString("K", "inner", "x"));
        }
        EXPECT_EQ(other.ReadDword("K", "v0"), std::nullopt) << "nothing written before commit";
        EXPECT_EQ(other.ReadString("K", "inner"), std::nullopt);
        ASSERT_TRUE(other.WriteDword("K", "fromOther", 7));  // a writer between batch start and commit
        EXPECT_TRUE(batch.Commit());
    }
    SettingsStore fresh(StorePath());
    // 50 values v0 to v49, plus inner and fromOther, make 52; old was deleted in the batch.
    // Writing the batch's starting state back would lose fromOther and give 51.
    EXPECT_EQ(fresh.ValueNames("K").size(), 52u);
    EXPECT_EQ(fresh.ReadDword("K", "fromOther"), 7u);
    EXPECT_EQ(fresh.ReadDword("K", "old"), std::nullopt);
    EXPECT_EQ(fresh.ReadString("K", "inner"), "x");
    EXPECT_EQ(s.ReadDword("K", "fromOther"), 7u) << "the cache follows the file after commit";
}

}  // namespace
