/*
 * Checks the text form of the queue on strings alone, without a document or files. The reader goes
 * through the lines, collects settings into a block, and hands the block to a sink when an address
 * closes it; it starts from the program-wide values it is given. The writer appends a header and
 * one block per download to a string. The round-trip tests join the two, so that a change to one
 * side which the other does not follow is noticed.
 */
#include "queue/queue_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One download as the sink received it, kept by value so that it can be compared after the reader
// has finished.
struct Added {
    std::string url;
    int isOk;
    DownloadSettingsBlock settings;
};

// Records what the reader hands on; answers the invalid-line question with
// the given answer.
class RecordingSink : public QueueTextSink {
public:
    explicit RecordingSink(bool goOn = true) : goOn_(goOn) {}
    void OnQueueDownload(const std::string& url, int isOk, const DownloadSettingsBlock& s) override {
        added.push_back({url, isOk, s});
    }
    bool OnInvalidQueueLine(const std::string& line) override {
        invalid.push_back(line);
        // The answer decides whether the reader goes on after an invalid line or stops and returns
        // false.
        return goOn_;
    }
    void OnUnfinishedBlock() override { ++unfinished; }
    std::vector<Added> added;
    std::vector<std::string> invalid;
    int unfinished = 0;

private:
    bool goOn_;
};

// Both values differ from those of an empty settings block, so a test can tell settings taken from
// the program from settings that were never filled.
DownloadSettingsBlock ProgramWide() {
    DownloadSettingsBlock s;
    s.url.StoreIn = "/program/wide/";
    s.general.TryCount = 7;
    return s;
}

TEST(QueueTextReader, AddressLinesOfEveryFormInOrder) {
    // LF-only ends, a CR in the middle of a line, blanks around lines, no LF at the end.
    const std::string text =
        "http://a.example/1.zip\n  FTP://b.example/2.zip\t\n\n; comment\nftp://c.ex\rample/3.zip\n"
        "Url=http://d.example/4?x=1\r\nhttp://e.example/5.zip";
    RecordingSink sink;
    ASSERT_TRUE(ReadQueueText(text, ProgramWide(), sink));
    std::vector<std::string> urls;
    for (const Added& a : sink.added) urls.push_back(a.url);
    EXPECT_EQ(urls, (std::vector<std::string>{"http://a.example/1.zip", "FTP://b.example/2.zip",
                                              "ftp://c.example/3.zip", "http://d.example/4?x=1",
                                              "http://e.example/5.zip"}));
    EXPECT_TRUE(sink.invalid.empty());
}

// Settings lines open a block and an address closes it. MaxActive is a program value and opens
// none, and Url={DEFAULT} closes none. An unfinished block does not make the reading fail; the
// sink is only told.
TEST(QueueTextReader, TellsOfABlockLeftWithoutItsAddress) {
    const struct {
        const char* text;
        int unfinished;
    } cases[] = {
        {"Info=a\r\nUrl=http://h/a\r\n", 0},
        {"Info=a\r\nUrl=http://h/a\r\nInfo=b\r\n", 1},
        {"Url=http://h/a\r\n_IsOk=1\r\n", 1},
        {"Url=http://h/a\r\nMaxActive=3\r\n; comment\r\n\r\n", 0},  // nothing of a block
        {"Info=a\r\nUrl={DEFAULT}\r\n", 1},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        ASSERT_TRUE(ReadQueueText(c.text, ProgramWide(), sink));
        EXPECT_EQ(sink.unfinished, c.unfinished) << c.text;
    }
}

// Names match in any case, and a repeated one overrides the earlier: TRYCOUNT=3 gives way to
// TryCount=12abc, read as 12.
TEST(QueueTextReader, BlockValuesApplyOnlyToTheDownloadThatClosesIt) {
    const std::string text =
        "StoreIn=/own/\r\n"
        "url={Default}\r\n"  // does not end the block
        "TRYCOUNT=3\r\n"
        "TryCount=12abc\r\n"  // last occurrence counts, read like atol
        "Info= two  words  \r\n"
        "Info2=x=y\r\n"  // unknown name, asked about
        "_IsOk=1\r\n"
        "Url=http://a/\r\n"
        "http://b/\r\n"
        "UserName=joe\r\nLogin=0\r\nUrl=http://c/\r\n";
    RecordingSink sink;
    ASSERT_TRUE(ReadQueueText(text, ProgramWide(), sink));
    ASSERT_EQ(sink.added.size(), 3u);
    const Added& a = sink.added[0];
    EXPECT_EQ(a.settings.url.StoreIn, "/own/");
    EXPECT_EQ(a.settings.general.TryCount, 12);
    EXPECT_EQ(a.settings.url.Info, " two  words");  // leading blanks stay, trailing ones go
    EXPECT_EQ(a.isOk, 1);
    EXPECT_EQ(sink.invalid, (std::vector<std::string>{"Info2=x=y"}));

    // The bare address follows a closed block, so it must get the program-wide values and a
    // completion of 0, with nothing left over from the download before.
    const Added& b = sink.added[1];
    EXPECT_EQ(b.settings, ProgramWide());
    EXPECT_EQ(b.isOk, 0);

    const Added& c = sink.added[2];
    EXPECT_EQ(c.settings.url.UserName, "joe");
    EXPECT_EQ(c.settings.url.Login, 1);  // a user name switches the login on
}

// Known program values are skipped silently, whatever their case. Asked about are unknown names,
// lines without a name or value, https addresses, and a known name with a blank before the equals
// sign.
TEST(QueueTextReader, IgnoredAndInvalidLines) {
    struct Case {
        const char* line;
        bool invalid;
    };
    const Case cases[] = {
        {"MaxActive=99", false},        {"limitsuspend=1", false}, {"AutoStartAtLoad=1", false},
        {"Bogus=1", true},              {"bareword", true},        {"StoreIn =/x/", true},
        {"Url=", true},                 {"=value", true},          {"https://x/y", true},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        // The address after the tested line proves two things: reading went on, and the line left
        // no trace in the next download's settings.
        const std::string text = std::string(c.line) + "\nhttp://after/";
        ASSERT_TRUE(ReadQueueText(text, ProgramWide(), sink)) << c.line;
        EXPECT_EQ(sink.invalid.size(), c.invalid ? 1u : 0u) << c.line;
        ASSERT_EQ(sink.added.size(), 1u) << c.line;
        EXPECT_EQ(sink.added[0].settings, ProgramWide()) << c.line;
    }
}

// The address before the invalid line has already been handed on and stays. The open StoreIn block
// and both later addresses are lost.
TEST(QueueTextReader, AnswerNoStopsAndDropsTheOpenBlock) {
    const std::string text = "http://a/\nStoreIn=/b/\nwhat is this\nUrl=http://b/\nhttp://c/\n";
    RecordingSink sink(false);
    EXPECT_FALSE(ReadQueueText(text, ProgramWide(), sink));
    ASSERT_EQ(sink.added.size(), 1u);
    EXPECT_EQ(sink.added[0].url, "http://a/");
    EXPECT_EQ(sink.invalid, (std::vector<std::string>{"what is this"}));
}

// The last line has no line end and still belongs to the open block. A missing address is no
// invalid line, so no question is asked.
TEST(QueueTextReader, BlockWithoutAddressAtTheEndIsDropped) {
    RecordingSink sink;
    EXPECT_TRUE(ReadQueueText("http://a/\nStoreIn=/x/\n_IsOk=1", ProgramWide(), sink));
    EXPECT_EQ(sink.added.size(), 1u);
    EXPECT_TRUE(sink.invalid.empty());
}

// With Advanced at 0 only the address block is written. Url comes last because it closes the block
// on reading; a line placed after it would belong to the next download.
TEST(QueueTextWriter, WritesTheTableLinesExactly) {
    DownloadSettingsBlock plain;
    plain.url.StoreIn = "/d/";
    std::string out;
    WriteQueueEntry(out, "http://h/f.zip", plain, true);
    EXPECT_EQ(out,
              "\r\n;******** Settings for http://h/f.zip\r\n"
              "Info=\r\nStoreIn=/d/\r\nSaveAs=\r\nAdvanced=0\r\nLogin=0\r\nPassword=\r\n"
              "UserName=\r\n_IsOk=1\r\nUrl=http://h/f.zip\r\n");

    std::string header;
    WriteQueueHeader(header);
    EXPECT_EQ(header, "; Created by Halvo version 1.3.0 (build 157)\r\n");
}

TEST(QueueTextWriter, AdvancedGroupsFollowTheAddressBlockInOrder) {
    DownloadSettingsBlock own;
    own.url.Advanced = 1;
    std::string out;
    WriteQueueEntry(out, "ftp://h/f", own, false);
    // Looking for the line break, the name and the equals sign together finds whole names only,
    // not a name that ends in the one wanted.
    const auto at = [&](const char* name) { return out.find(std::string("\r\n") + name + "="); };
    // The checks follow the borders between groups: address, general, proxy, FTP, HTTP, then the
    // completion mark and the address itself.
    EXPECT_LT(at("UserName"), at("DeleteAfterDownload"));
    EXPECT_LT(at("SetTime"), at("UseFtpProxy"));
    EXPECT_LT(at("ProxyError"), at("FtpTimeOut"));
    EXPECT_LT(at("CreateDirs"), at("HttpTimeout"));
    EXPECT_LT(at("UserAgentStr"), at("_IsOk"));
    EXPECT_TRUE(out.ends_with("\r\n_IsOk=0\r\nUrl=ftp://h/f\r\n"));
}

TEST(QueueText, RoundTripKeepsAddressesOwnSettingsAndCompletion) {
    DownloadSettingsBlock wide = ProgramWide();
    DownloadSettingsBlock own = wide;
    own.url.Advanced = 1;
    own.url.StoreIn = "/own/";
    own.url.UserName = "u";
    // The equals sign and the semicolon must survive: only the first equals sign splits a line,
    // and a semicolon starts a comment only at the beginning of one.
    own.url.Password = "p=w;d";
    // Reading a user name switches the login on, so it must be on here for the blocks to compare
    // equal.
    own.url.Login = 1;
    own.general.BlockSize = 650000;
    own.proxy.ProxyError = "HTTP/1., <HTML>";
    own.http.UserAgentStr = "agent";
    own.ftp.PasvMode = 1;

    std::string text;
    WriteQueueHeader(text);
    WriteQueueEntry(text, "http://a/1", own, true);
    // This download is written without its advanced groups. Its TryCount of 7 is not in the text
    // and comes back from the program-wide block passed to the reader.
    WriteQueueEntry(text, "http://b/2", wide, false);

    RecordingSink sink;
    ASSERT_TRUE(ReadQueueText(text, wide, sink));
    ASSERT_EQ(sink.added.size(), 2u);
    EXPECT_EQ(sink.added[0].url, "http://a/1");
    EXPECT_EQ(sink.added[0].isOk, 1);
    EXPECT_EQ(sink.added[0].settings, own);
    EXPECT_EQ(sink.added[1].url, "http://b/2");
    EXPECT_EQ(sink.added[1].isOk, 0);
    EXPECT_EQ(sink.added[1].settings, wide);
}

// The writer turns each run of line breaks in an address into one blank. Otherwise the rest would
// be read as lines of their own, here a StoreIn setting and a second download. The address also
// appears in the comment line above the block, where the same applies.
TEST(QueueText, LineBreakInsideAnAddressCannotAddALine) {
    std::string text;
    WriteQueueEntry(text, "http://a/x\r\nStoreIn=/etc/\nhttp://evil/", DownloadSettingsBlock{}, false);
    RecordingSink sink;
    ASSERT_TRUE(ReadQueueText(text, DownloadSettingsBlock{}, sink));
    ASSERT_EQ(sink.added.size(), 1u);
    EXPECT_EQ(sink.added[0].url, "http://a/x StoreIn=/etc/ http://evil/");
    EXPECT_EQ(sink.added[0].settings.url.StoreIn, "");
}

// The string literals with the s suffix keep their zero bytes, where a plain literal would be cut
// at the first one. What follows the fourth byte is ignored, and the beginning of the writer's own
// header is not taken for the old format.
TEST(QueueText, OldFormatIsRecognisedByItsFirstFourBytes) {
    using namespace std::string_literals;
    EXPECT_TRUE(IsOldQueueFormat("\x64\0\0\0"s));
    EXPECT_TRUE(IsOldQueueFormat("\x68\0\0\0rest"s));
    EXPECT_FALSE(IsOldQueueFormat("\x69\0\0\0"s));
    EXPECT_FALSE(IsOldQueueFormat("\x00\x01\0\0"s));
    EXPECT_FALSE(IsOldQueueFormat("\0\0\0"s));  // shorter than 4 bytes: text
    EXPECT_FALSE(IsOldQueueFormat(""));
    EXPECT_FALSE(IsOldQueueFormat("; Created by"));
}

}  // namespace
