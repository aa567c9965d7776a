// Paste URL and the clipboard monitor: what reaches the queue from the clipboard.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <sstream>

#include "engine/download.h"
#include "engine/sound_event.h"
#include "tests/engine/recording_sound_player.h"
#include "platform/registry.h"
#include "queue/clipboard_text.h"
#include "tests/queue/doc_fixture.h"

namespace queuetest {
namespace {

// Paste and Drop stand in for the window. Their result 1 means that an offer was made, not that a
// download was added: with the sheet cancelled they still return 1, so the tests check GetCount()
// as well.
class PasteTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        // The sound player is set for the whole program and points into this fixture, so TearDown
        // has to take it back before the fixture is destroyed.
        SetSoundPlayer(&sound_);
        sound_file_ = home_ / "clip.wav";
        std::ofstream(sound_file_) << "RIFF";
        // The path stored here is the one the tests expect to find in sound_.Played().
        ASSERT_EQ(RegWriteString(HkeyCurrentUser(),
                                 "AppEvents\\Schemes\\Apps\\Halvo\\HalvoDlClipAdd\\.current\\", sound_file_),
                  1);
        doc_->ChangeSettings([&](ProgramWideSettings& s) {
            // With AutoStart off an added download stays in state 0. With PasteConfirm off no
            // sheet is asked for, and the tests about the sheet switch it on themselves.
            s.general.AutoStart = 0;
            s.monitor.PasteConfirm = 0;
        });
    }
    void TearDown() override {
        // The document goes first, while the player is still set, and the pointer is cleared after
        // that.
        DocTest::TearDown();
        SetSoundPlayer(nullptr);
    }
    // What the window does with the clipboard and a drop: the offer, its
    // sheet when it asks for one (answered by sheetOk), then the download.
    int Paste(bool add, bool checkExtensions) {
        // A null pointer stands for a clipboard that could not be opened, which is a different
        // case from an open one holding empty text.
        const auto offer = doc_->Intake().Paste(open ? &clipboard : nullptr, checkExtensions);
        if (!offer) return 0;
        // The order matters: with add false, Confirmed is not called, so no sheet is counted.
        if (add && Confirmed(*offer)) doc_->Intake().AddPasted(offer->settings);
        return 1;
    }
    int Drop(const std::string& text) {
        const auto offer = doc_->Intake().Drop(text);
        if (!offer) return 0;
        // A drop is added through the document itself, while a paste goes through
        // Intake().AddPasted.
        if (Confirmed(*offer)) doc_->AddDownload(offer->settings);
        return 1;
    }
    bool Confirmed(const CUrlIntake::Offer& offer) {
        // An offer that needs no sheet counts as accepted and leaves the sheet counter alone.
        if (!offer.confirm) return true;
        ++sheets;
        return sheetOk;
    }
    std::vector<std::string> Urls() {
        std::vector<std::string> urls;
        for (int i = 0; i < doc_->GetCount(); ++i) urls.push_back(doc_->GetDownload(i)->Record().GetUrl());
        return urls;
    }
    bool open = true;
    std::string clipboard;
    int sheets = 0;
    bool sheetOk = true;
    RecordingSoundPlayer sound_;
    std::string sound_file_;
};

TEST_F(PasteTest, TakesTheFirstLineWithoutBlanksOnce) {
    // The three blanks on each side are cut and the second line is ignored, so one address is
    // left.
    clipboard = "   http://www.example.org/file.zip   \r\nhttp://example.org/second.zip";
    EXPECT_EQ(Paste(1, 0), 1);
    EXPECT_EQ(Urls(), std::vector<std::string>{"http://www.example.org/file.zip"});
    EXPECT_EQ(doc_->GetDownload(0)->GetState(), 0);
    EXPECT_EQ(sound_.Played(), std::vector<std::string>{sound_file_});
    // The same link again, also written another way, adds nothing.
    EXPECT_EQ(Paste(1, 0), 0);
    // Without its scheme this is still the address already queued. The extension check is on this
    // time, and the sound count stays at 1.
    clipboard = "www.example.org/file.zip";
    EXPECT_EQ(Paste(1, 1), 0);
    EXPECT_EQ(doc_->GetCount(), 1);
    EXPECT_EQ(sound_.Played().size(), 1u);
}

// Blanks at the ends are no part of an address: the queue file would lose
// them at the next load, and the download would change its address.
TEST_F(PasteTest, BlanksAroundAPastedOrDroppedAddressAreLeftOut) {
    clipboard = "http://example.org/a.zip\t \r\n";
    EXPECT_EQ(Paste(1, 0), 1);
    EXPECT_EQ(Drop(" http://example.org/b.zip \t"), 1);
    EXPECT_EQ(Urls(), (std::vector<std::string>{"http://example.org/a.zip", "http://example.org/b.zip"}));
}

TEST_F(PasteTest, RejectsWhatIsNoFileAddress) {
    // The refused texts include a host without a file, a scheme that is not for downloads, a local
    // path and an address with an empty host.
    for (const char* text : {"", "     ", "just words", "http://example.org/", "mailto:a@b.c",
                             "/home/user/file.zip", "http:///file.zip"}) {
        clipboard = text;
        EXPECT_EQ(Paste(1, 0), 0) << text;
    }
    // With open false the intake gets a null pointer instead of text.
    open = false;
    EXPECT_EQ(Paste(1, 0), 0);
    EXPECT_EQ(doc_->GetCount(), 0);
    // An FTP folder counts, as the expansion fetches it.
    open = true;
    clipboard = "ftp://example.org/pub/";
    EXPECT_EQ(Paste(1, 1), 1);
}

// Each row is tried with the extension check on, as the monitor does. Letter case does not matter
// (.HTML matches .html), and a query after the name is left aside (page.asp?x=1 matches .asp).
TEST_F(PasteTest, TheMonitorSkipsIgnoredExtensionsAndPasteDoesNot) {
    struct Case {
        const char* ignore;
        const char* url;
        bool skipped;
    } cases[] = {
        {".htm,.html,.asp", "http://example.org/page.HTML", true},
        {".htm,.html,.asp", "http://example.org/page.asp?x=1", true},
        {".htm,.html,.asp", "http://example.org/file.zip", false},
        {"exe zip", "http://example.org/tool.exe", false},  // tokens need their dot
        {".zip, ;.exe", "http://example.org/tool.exe", true},
        {".zip", "ftp://example.org/pub/", false},          // no file name: no test
    };
    for (const Case& c : cases) {
        // The queue is emptied for each row because tool.exe occurs twice. Left in the queue by
        // the row that accepts it, it would be refused as a known address in the next one, which
        // is meant to test the extension.
        doc_->DeleteContents();
        doc_->ChangeSettings([&](ProgramWideSettings& s) { s.monitor.IgnoreExt = c.ignore; });
        clipboard = c.url;
        EXPECT_EQ(Paste(1, 1), c.skipped ? 0 : 1) << c.ignore << " " << c.url;
        EXPECT_EQ(doc_->GetCount(), c.skipped ? 0 : 1) << c.url;
        if (c.skipped) {
            // The same address is taken with the check off, which shows that the extension and
            // nothing else held it back.
            EXPECT_EQ(Paste(1, 0), 1) << c.url;
        }
    }
}

TEST_F(PasteTest, PasteConfirmShowsTheSheetAndCancelAddsNothing) {
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.monitor.PasteConfirm = 1; });
    clipboard = "http://example.org/a.zip";
    sheetOk = false;
    // The cancelled paste returns 1, since the offer was made and the sheet shown, but neither a
    // download nor a sound follows.
    EXPECT_EQ(Paste(1, 0), 1);
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(doc_->GetCount(), 0);
    EXPECT_TRUE(sound_.Played().empty());
    sheetOk = true;
    // The cancelled address did not enter the queue, so it is not refused as a duplicate and can
    // be offered again.
    EXPECT_EQ(Paste(1, 0), 1);
    EXPECT_EQ(doc_->GetCount(), 1);
    EXPECT_EQ(sound_.Played().size(), 1u);
    // Without add, only the tests run.
    clipboard = "http://example.org/b.zip";
    EXPECT_EQ(Paste(0, 0), 1);
    EXPECT_EQ(doc_->GetCount(), 1);
    // Still 2, one for each paste of a.zip: the call without add showed no sheet although
    // PasteConfirm is on.
    EXPECT_EQ(sheets, 2);
}

TEST_F(PasteTest, SoundsOffPlaysNothing) {
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.program.DisableSounds = 1; });
    clipboard = "http://example.org/a.zip";
    EXPECT_EQ(Paste(1, 0), 1);
    EXPECT_EQ(doc_->GetCount(), 1);
    EXPECT_TRUE(sound_.Played().empty());
}

TEST_F(PasteTest, ADropAddsAFileAddressAndRefusesOthers) {
    EXPECT_EQ(Drop("http://example.org/"), 0);  // a bare host names no file
    EXPECT_EQ(Drop("not an address"), 0);
    EXPECT_EQ(Drop("http://example.org/a.zip"), 1);
    EXPECT_EQ(Urls(), std::vector<std::string>{"http://example.org/a.zip"});
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.monitor.PasteConfirm = 1; });
    sheetOk = false;
    // The result 1 again reports the offer. The count of 1 below is a.zip from the earlier drop.
    EXPECT_EQ(Drop("http://example.org/b.zip"), 1);  // dropped, the sheet cancelled
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(doc_->GetCount(), 1);
}

// True when the C library's decoder takes all of text as UTF-8 (it refuses
// encoded surrogates and overlong forms).
bool WellFormedUtf8(std::string text) {
    iconv_t decoder = iconv_open("UTF-32LE", "UTF-8");
    if (decoder == reinterpret_cast<iconv_t>(-1)) return false;
    // Each input byte yields at most one character of four bytes, so the output cannot run out of
    // room. The four bytes added keep the buffer from being empty when the text is.
    std::string out(4 * text.size() + 4, '\0');
    char *in = text.data(), *to = out.data();
    std::size_t inLeft = text.size(), outLeft = out.size();
    // iconv returns -1 for an invalid sequence and also for one cut off at the end, so both count
    // as not well formed.
    const bool ok = iconv(decoder, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    iconv_close(decoder);
    return ok;
}

// UTF-16 bytes of the units given, little-endian unless big.
std::string Utf16(std::initializer_list<char16_t> units, bool big = false) {
    std::string bytes;
    for (char16_t u : units) {
        // The unit 0x20AC has low byte AC and high byte 20. It is written AC 20 by default and 20
        // AC when big is set.
        const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
        bytes += big ? high : low;
        bytes += big ? low : high;
    }
    return bytes;
}

// A surrogate without its partner becomes U+FFFD, the bytes EF BF BD, while a proper pair becomes
// one four-byte character. In D83D D83D DE00 the first unit is replaced and the second still joins
// the third. A NUL unit ends the text, and a single byte left at the end is dropped.
TEST(ClipboardText, Utf16BecomesWellFormedUtf8) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"ASCII", Utf16({u'a', u'/', u'b'}), "a/b"},
        {"two and three bytes", Utf16({0x00E9, 0x20AC}), "\xC3\xA9\xE2\x82\xAC"},
        {"a pair", Utf16({u'a', 0xD83D, 0xDE00, u'b'}), "a\xF0\x9F\x98\x80" "b"},
        {"lone high, then ASCII", Utf16({u'a', 0xD83D, u'b'}), "a\xEF\xBF\xBD" "b"},
        {"lone low", Utf16({u'a', 0xDE00, u'b'}), "a\xEF\xBF\xBD" "b"},
        {"two highs, then a low", Utf16({0xD83D, 0xD83D, 0xDE00}), "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"low before high", Utf16({0xDE00, 0xD83D}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"high as the last unit", Utf16({u'a', 0xD800}), "a\xEF\xBF\xBD"},
        {"high, then the NUL", Utf16({0xDBFF, 0, u'x'}), "\xEF\xBF\xBD"},
        {"high before an odd last byte", Utf16({0xD800}) + "x", "\xEF\xBF\xBD"},
        {"byte-order mark, big-endian", "\xFE\xFF" + Utf16({0xD83D, u'z'}, true), "\xEF\xBF\xBDz"},
        {"byte-order mark, little-endian", "\xFF\xFE" + Utf16({u'z', 0xDFFF}), "z\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8FromUtf16(c.in), c.out);
    }
}

TEST_F(PasteTest, ADroppedLinkWithALoneSurrogateLeavesTheQueueFileWellFormed) {
    std::string moz;
    for (char16_t u : std::u16string(u"http://example.org/a")) moz += Utf16({u});
    // The lone high surrogate sits in the middle of the file name. The line break and the T after
    // it play the title line, which must not become part of the address.
    moz += Utf16({0xD83D}) + Utf16({u'.', u'z', u'i', u'p', u'\n', u'T'});
    const std::string url = UrlFromFormatData("text/x-moz-url", moz);
    EXPECT_EQ(url, "http://example.org/a\xEF\xBF\xBD.zip");
    ASSERT_EQ(Drop(url), 1);
    const std::string path = home_ / "data/dropped.dlq";
    ASSERT_TRUE(doc_->File().OnSaveDocument(path));
    // The file is read back as raw bytes, so the decoder judges exactly what the save wrote.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("example.org/a"), std::string::npos) << text.str();
    EXPECT_TRUE(WellFormedUtf8(text.str()));
}

TEST(ClipboardText, CutsAndReadsTheUrlFormats) {
    // The 2000 letters behind five blanks come out as 1022 characters. The next lines show that a
    // blank inside the text stays, and that blanks alone give an empty result.
    EXPECT_EQ(PasteText(std::string(5, ' ') + std::string(2000, 'a')).size(), 1022u);
    EXPECT_EQ(PasteText("  x y  \nz"), "x y");
    EXPECT_EQ(PasteText("   "), "");

    // "é" written as one UTF-16 unit, then a title line.
    std::string moz;
    for (char16_t c : std::u16string(u"http://h/\u00e9.zip\nTitle")) {
        moz += static_cast<char>(c & 0xFF);
        moz += static_cast<char>(c >> 8);
    }
    EXPECT_EQ(UrlFromFormatData("text/x-moz-url", moz), "http://h/\xC3\xA9.zip");
    // The same format is accepted with one byte for each character, and the title line is cut
    // there too.
    EXPECT_EQ(UrlFromFormatData("text/x-moz-url", "http://h/a.zip\nTitle"), "http://h/a.zip");
    // A list line starting with # is passed over, and the first address after it is taken.
    EXPECT_EQ(UrlFromFormatData("text/uri-list", "# comment\r\nhttp://h/a.zip\r\nhttp://h/b.zip\r\n"),
              "http://h/a.zip");
    EXPECT_EQ(UrlFromFormatData("text/uri-list", "# only a comment"), "");
    // The length is given because the literal holds a NUL: 14 characters of address, the NUL and 4
    // of junk make 19. Without it the string would end at the NUL and the cut would go untested.
    EXPECT_EQ(UrlFromFormatData("text/plain", std::string("http://h/a.zip\0junk", 19)), "http://h/a.zip");
}

}  // namespace
}  // namespace queuetest
