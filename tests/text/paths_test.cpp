/*
 * Paths are treated purely as text here: split into drive, folder, name and extension, joined
 * again, made absolute, and matched against masks. Both slash styles count as separators. A
 * missing extension is represented by a single dot, a convention that the splitting, joining and
 * mask tests all rely on.
 */
#include "text/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

// The extension starts at the last dot after the last separator. The dot in "/d.x/file" therefore
// does not count, and ".profile" is all extension with an empty name.
TEST(SplitPath, Parts) {
    struct Case {
        const char* path;
        const char* drive;
        const char* folder;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\dl\\tools\\setup.exe", "C:", "\\dl\\tools\\", "setup", ".exe"},
        {"a/b/c.tar.gz", "", "a/b/", "c.tar", ".gz"},
        {"/d.x/file", "", "/d.x/", "file", "."},
        {"README", "", "", "README", "."},
        {"mixed\\sep/name.txt", "", "mixed\\sep/", "name", ".txt"},
        {"/pub/tools/", "", "/pub/tools/", "", "."},
        {".profile", "", "", "", ".profile"},
        {"C:", "C:", "", "", "."},
        {"x", "", "", "x", "."},
        {"", "", "", "", "."},
    };
    for (const Case& c : cases) {
        // Filling the outputs beforehand shows that each part is overwritten, even when the result
        // is empty.
        std::string drive = "junk", folder = "junk", name = "junk", ext = "junk";
        SplitPath(c.path, drive, folder, name, ext);
        EXPECT_EQ(drive, c.drive) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
    }
}

TEST(PathHelpers, JoinAndReplace) {
    EXPECT_EQ(MakePath("C:", "\\dl\\", "setup", ".exe"), "C:\\dl\\setup.exe");
    EXPECT_EQ(MakePath("", "/dl/", "README", "."), "/dl/README");  // the bare dot is left out
    EXPECT_EQ(PathTitle("/a/b/c.tar.gz"), "c.tar");
    // Unlike MakePath, this keeps the bare dot of a name without extension.
    EXPECT_EQ(PathNameExt("/a/README"), "README.");
    EXPECT_EQ(PathNameExt("/a/b.zip"), "b.zip");
    EXPECT_EQ(PathFolder("C:\\dl\\x.txt"), "C:\\dl\\");
    EXPECT_EQ(PathExt("/a/b.zip"), ".zip");
    EXPECT_EQ(PathReplaceExt("/home/u/Halvo.exe", ".log"), "/home/u/Halvo.log");
    EXPECT_EQ(PathReplaceExt("/home/u/Halvo", ".log"), "/home/u/Halvo.log");
    EXPECT_EQ(PathDefaultExt("notes", ".txt"), "notes.txt");
    EXPECT_EQ(PathDefaultExt("notes.md", ".txt"), "notes.md");
    EXPECT_EQ(PathDefaultExt("/d.x/notes", ".txt"), "/d.x/notes.txt");
    EXPECT_EQ(UpperCopy("abc.Txt\xe9"), "ABC.TXT\xe9");
}

TEST(FullPath, AbsoluteAndNormalisedWithoutTouchingDisk) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string here = cwd;
    // In the root directory the expected paths would otherwise begin with two slashes.
    if (here == "/") here.clear();
    // These are strings rather than literals because two expectations depend on the current
    // directory. From "/home/u", "x/../../y" gives "/home/y": the first ".." cancels x, the second
    // removes u.
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"/a/b/../c/./d.txt", "/a/c/d.txt"},
        {"/a//b///c", "/a/b/c"},
        {"/../..", "/"},
        {"/", "/"},
        {"/a/b/", "/a/b/"},
        {"/a/b/.", "/a/b"},
        {"no/such/dir/file.ion", here + "/no/such/dir/file.ion"},
        {"x/../../y", here.empty() ? "/y" : here.substr(0, here.rfind('/')) + "/y"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FullPath(c.in), c.out) << c.in;
    // No 280-character limit.
    std::string deep = "/" + std::string(600, 'd') + "/" + std::string(300, 'f');
    EXPECT_EQ(FullPath(deep), deep);
}

// A star accepts whatever is left of the text and the pattern after it is ignored, so "A*B"
// matches "AXYZ". A question mark needs exactly one character, and case matters.
TEST(WildcardMatch, StarEndsComparison) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"ABC", "ABC", true},  {"ABC", "ABCD", false}, {"ABCD", "ABC", false}, {"A?C", "ABC", true},
        {"A?C", "AC", false},  {"A*B", "AXYZ", true},   {"A*", "A", true},      {"*", "", true},
        {"", "", true},        {"", "A", false},        {"?", "", false},       {"abc", "ABC", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

// "*" alone does not match "a.txt", because the mask has no extension and the name has one, while
// "*.*" accepts "README" through its bare dot. Case is ignored here, unlike in WildcardMatch.
TEST(MatchFileMask, NameAndExtensionSeparately) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},     {"*", "a.txt", false},      {"*", "README", true},
        {"*.ZIP", "file.zip", true}, {"*.zip", "file.zi", false}, {"A?C.*", "abc.txt", true},
        {"A?C.*", "abcd.txt", false}, {"*.tar.gz", "x.tar.gz", true}, {"s*.exe", "setup.EXE", true},
        {"s*.exe", "install.exe", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchFileMask(c.mask, c.name), c.match) << c.mask << " / " << c.name;
}
