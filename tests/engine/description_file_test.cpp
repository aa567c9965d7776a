/*
 * Runs description-file updates in a fresh temporary folder and compares the resulting file byte
 * for byte. Most tests seed `descript.ion` or start without one, call the fixture's `Update`,
 * which goes through `UpdateDescriptionFile`, and read the file back with `Desc`. The expectations
 * fix one rule: an update drops the old entry of the same name, ignoring case, and appends the new
 * one last, or none when the description is blank. Two more functions are tested directly, the
 * reader of a name from one line and the reader of lines from a descriptor. The last test lets
 * processes and threads write to one file at once.
 */
#include "engine/description_file_update.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

class DescriptionFileTest : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return dir_ / name; }
    std::string Desc() const { return ReadFile(dir_ / "descript.ion"); }
    // Gives 1 when the update was carried out, also when there was nothing to write, and 0 for a
    // name that cannot be stored.
    int Update(const std::string& name, const std::string& text) {
        return UpdateDescriptionFile(File(name), text, "descript.ion");
    }
    // GoogleTest builds a new fixture object for each test, so no description file is carried over
    // from one test to the next.
    TempDir dir_{"halvo-desc"};
};

TEST_F(DescriptionFileTest, FirstEntryCreatesTheFile) {
    EXPECT_EQ(Update("a.zip", "Info [http://h/a.zip]"), 1);
    EXPECT_EQ(Desc(), "a.zip Info [http://h/a.zip]\r\n");
}

TEST_F(DescriptionFileTest, EmptyDescriptionOnAMissingFileWritesNothing) {
    EXPECT_EQ(Update("a.zip", ""), 1);
    EXPECT_FALSE(testsupport::ReadFile(dir_ / "descript.ion").size());
    // An empty file would pass the size check above as well; this one shows that no file was
    // created.
    EXPECT_NE(access((dir_ / "descript.ion").c_str(), F_OK), 0);
}

TEST_F(DescriptionFileTest, RepeatedDownloadReplacesItsLineAndKeepsTheOthersInOrder) {
    // Other programs' lines: quoted names, blank lines, lines without a
    // description, an unclosed quote and a last line without a line end.
    ASSERT_TRUE(WriteFile(dir_ / "descript.ion",
                          "first.txt one\r\n"
                          "\r\n"
                          "A.ZIP old text\r\n"
                          "\"my file.txt\" spaced\r\n"
                          "lonely\r\n"
                          "\"unclosed name\r\n"
                          "last.txt no line end"));
    EXPECT_EQ(Update("a.zip", "new [u]"), 1);
    // The old entry matches in spite of its upper case. Blank lines and lines without a readable
    // name and description are dropped, the unterminated last line gains its CRLF, and the new
    // entry goes to the end.
    EXPECT_EQ(Desc(),
              "first.txt one\r\n"
              "\"my file.txt\" spaced\r\n"
              "last.txt no line end\r\n"
              "a.zip new [u]\r\n");
    // The temporary copy must be gone once it has replaced the real file.
    EXPECT_NE(access((dir_ / "descript.$tmp$").c_str(), F_OK), 0);
}

TEST_F(DescriptionFileTest, EmptyDescriptionRemovesTheLine) {
    ASSERT_TRUE(WriteFile(dir_ / "descript.ion", "a.zip x\r\nb.zip y\r\n"));
    EXPECT_EQ(Update("A.Zip", ""), 1);
    EXPECT_EQ(Desc(), "b.zip y\r\n");
}

TEST_F(DescriptionFileTest, NamesWithSpacesAreQuotedAndFoundAgain) {
    EXPECT_EQ(Update("my file.txt", "first"), 1);
    EXPECT_EQ(Update("other.txt", "o"), 1);
    EXPECT_EQ(Update("MY FILE.TXT", "second"), 1);
    // The third update removes the first line, so `other.txt` moves up and the entry returns last,
    // in the spelling of the latest call.
    EXPECT_EQ(Desc(), "other.txt o\r\n\"MY FILE.TXT\" second\r\n");
}

// Names that URL-decoding can give ("%22", "%09", "%20"): each is written in
// one form that the next update finds again, so it replaces its own line.
TEST_F(DescriptionFileTest, NamesWithQuotesAndBlanksAreFoundAgain) {
    struct Case {
        const char* name;
        // The line expected after the second update, hence the text d2. A quote inside a name is
        // doubled and the whole name is then quoted: a"b becomes "a""b".
        const char* line;
    } cases[] = {
        {"say \"hi\".txt", "\"say \"\"hi\"\".txt\" d2"},
        {"\"lead.txt", "\"\"\"lead.txt\" d2"},
        {"trail\"", "\"trail\"\"\" d2"},
        {"\ttab.txt", "\"\ttab.txt\" d2"},
        {"end .txt ", "\"end .txt \" d2"},
        {"a\"b", "\"a\"\"b\" d2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(dir_ / "descript.ion", "keep.txt k\r\n"));
        EXPECT_EQ(Update(c.name, "d1"), 1);
        EXPECT_EQ(Update(c.name, "d2"), 1);
        // A name that was not recognised again would leave its d1 line behind here.
        EXPECT_EQ(Desc(), std::string("keep.txt k\r\n") + c.line + "\r\n");
        std::string name;
        EXPECT_TRUE(ReadDescriptionName(c.line, name));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(Update(c.name, ""), 1);
        EXPECT_EQ(Desc(), "keep.txt k\r\n");
    }
    // Lines of other programs with a quoted name read as before.
    std::string name;
    EXPECT_TRUE(ReadDescriptionName("\"my file.txt\" text", name));
    EXPECT_EQ(name, "my file.txt");
    // An empty quoted name is still a name; a missing closing quote or a missing blank after the
    // name is a failure.
    EXPECT_TRUE(ReadDescriptionName("\"\" text", name));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(ReadDescriptionName("\"open name", name));
    EXPECT_FALSE(ReadDescriptionName("nospace", name));
}

// A line break cannot stand in a name: no line is written and nothing stored
// is changed. A blank description is no description.
TEST_F(DescriptionFileTest, NamesWithLineBreaksGetNoLineAndBlankDescriptionsRemove) {
    ASSERT_TRUE(WriteFile(dir_ / "descript.ion", "keep.txt k\r\nb.zip old\r\n"));
    // The part after the break equals the stored name b.zip, whose line must survive.
    EXPECT_EQ(Update("a\rb.zip", "x"), 0);
    EXPECT_EQ(Update("a\nb.zip", "x"), 0);
    EXPECT_EQ(Update("\r", "x"), 0);
    EXPECT_EQ(Desc(), "keep.txt k\r\nb.zip old\r\n");
    EXPECT_EQ(Update("b.zip", " \r\n\t"), 1);
    EXPECT_EQ(Desc(), "keep.txt k\r\n");
    EXPECT_EQ(Update("c.zip", "  "), 1);
    EXPECT_EQ(Desc(), "keep.txt k\r\n");
}

TEST_F(DescriptionFileTest, LineBreaksInTheDescriptionStayOnOneLine) {
    EXPECT_EQ(Update("a.zip", "two\r\nlines"), 1);
    // CR and LF are replaced one for one, which gives two blanks.
    EXPECT_EQ(Desc(), "a.zip two  lines\r\n");
}

TEST_F(DescriptionFileTest, ReadFileLineSplitsAtLineFeedsAndTrims) {
    const std::string path = dir_ / "lines";
    ASSERT_TRUE(WriteFile(path, "  one \r\n\ntwo\r\r\n\tthree"));
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<std::string> lines;
    std::string line;
    while (ReadFileLine(fd, line)) lines.push_back(line);
    close(fd);
    // Both carriage returns after "two" are trimmed, the empty line is kept as an entry, and the
    // last line counts without a line feed.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "two", "three"}));
}

// Gathers the lines that end in CRLF, without regard to order; a tail with no CRLF is left out.
std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> out;
    std::size_t from = 0;
    for (std::size_t p; (p = text.find("\r\n", from)) != std::string::npos; from = p + 2)
        out.insert(text.substr(from, p - from));
    return out;
}

// Each writer updates its own names many times; with the lock held for the
// whole read-copy-swap no writer can drop another's line.
TEST_F(DescriptionFileTest, ConcurrentUpdatesLoseNoLine) {
    constexpr int kRounds = 40;
    auto writer = [this](const std::string& who) {
        for (int i = 0; i < kRounds; ++i)
            Update(who + std::to_string(i % 5) + ".bin", who + " round " + std::to_string(i));
    };

    // The children are forked before the threads start, so none of them inherits a lock that
    // another thread holds at that moment.
    std::vector<pid_t> children;
    for (const char* who : {"p", "q"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            writer(who);
            // Leaves without running destructors; a normal return would let the child delete the
            // shared folder and go on with the tests.
            _exit(0);
        }
        children.push_back(pid);
    }
    std::vector<std::thread> threads;
    for (const char* who : {"t", "u"}) threads.emplace_back(writer, who);
    for (std::thread& t : threads) t.join();
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Rounds 35 to 39 are the last for the suffixes 0 to 4, for example "p0.bin p round 35", so
    // four writers leave 20 lines.
    std::set<std::string> expected;
    for (const char* who : {"p", "q", "t", "u"})
        for (int i = kRounds - 5; i < kRounds; ++i)
            expected.insert(std::string(who) + std::to_string(i % 5) + ".bin " + who + " round " +
                            std::to_string(i));
    EXPECT_EQ(Lines(Desc()), expected);
}

}  // namespace
