/*
 * Checks how the document's queue gets to and from files: importing address lists, saving, opening
 * and merging. Most tests write a small file, run one file operation and compare the rows, their
 * states and the messages recorded by ui_; others save the queue, open the result and compare it
 * with what was there before. A rule running through several of them is that a file which was
 * refused or read in part must not be overwritten by a later AutoSave. They rely on MaxActive
 * being 0, so that loaded downloads wait instead of starting.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/download_state.h"
#include "engine/engine_context.h"
#include "engine/worker.h"
#include "platform/files.h"
#include "tests/queue/doc_fixture.h"
#include "tests/support/test_files.h"

namespace queuetest {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

class QueueFileTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        // Downloads read from queue text start at once unless MaxActive says no.
        doc_->ChangeSettings([&](ProgramWideSettings& s) { s.limits.MaxActive = 0; });
    }
    // The addresses come in row order, so one comparison checks the number of rows, their order
    // and the absence of duplicates.
    std::vector<std::string> Urls() {
        std::vector<std::string> urls;
        for (int i = 0; i < doc_->GetCount(); ++i) urls.push_back(doc_->GetDownload(i)->Record().GetUrl());
        return urls;
    }
};

TEST_F(QueueFileTest, ListImportAddsNewAddressesInOrder) {
    const std::string list = home_ / "urls.lst";
    WriteFile(list, "http://a.example/1.zip\nFTP://b.example/2.zip\nftp://c.example/3.zip\n"
                    "http://a.example/1.zip\n");
    ASSERT_TRUE(doc_->File().ImportList(list));
    EXPECT_EQ(Urls(), (std::vector<std::string>{"http://a.example/1.zip", "FTP://b.example/2.zip",
                                                "ftp://c.example/3.zip"}));
    // Not AutoStart but the queue-text rule: every unfinished one is queued.
    EXPECT_EQ(States(), std::vector<int>(3, kStateWaitingInQueue));
    // An import changes the queue without saving it, so the document has to count as modified.
    EXPECT_EQ(doc_->IsModified(), 1);

    // A list that cannot be read fails with one message to the user. The import before it raised
    // none, so the count is 1.
    EXPECT_FALSE(doc_->File().ImportList(home_ / "missing.lst"));
    EXPECT_EQ(ui_.messages.size(), 1u);
}

// A list line may carry the file's sum after its address; the queue keeps
// it, and a line whose tail is no sum stays the address it was.
TEST_F(QueueFileTest, AListLineMayCarryASum) {
    const std::string sum = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const std::string list = home_ / "sums.lst";
    // Two blanks separate the first address from its sum, whose label is stored in lower case as
    // sha-256=. The tail md5=12 is far too short for an MD5 sum, so it remains part of the third
    // address.
    WriteFile(list, "http://a.example/1.iso  SHA-256=" + sum + "\nhttp://a.example/2.iso\n"
                    "http://a.example/3.iso md5=12\n");
    ASSERT_TRUE(doc_->File().ImportList(list));
    EXPECT_EQ(Urls(), (std::vector<std::string>{"http://a.example/1.iso", "http://a.example/2.iso",
                                                "http://a.example/3.iso md5=12"}));
    EXPECT_EQ(doc_->GetDownload(0)->Record().GetUrlSettings().Checksum, "sha-256=" + sum);
    EXPECT_EQ(doc_->GetDownload(1)->Record().GetUrlSettings().Checksum, "");

    const std::string path = home_ / "q.dlq";
    ASSERT_TRUE(doc_->File().OnSaveDocument(path));
    // The first and the last occurrence being the same means that the line is not written for the
    // downloads without a sum. The reopened queue below shows that it is there for the one that
    // has it.
    EXPECT_EQ(ReadFile(path).find("Checksum="), ReadFile(path).rfind("Checksum=")) << ReadFile(path);
    ASSERT_TRUE(doc_->File().OnOpenDocument(path));
    EXPECT_EQ(doc_->GetDownload(0)->Record().GetUrlSettings().Checksum, "sha-256=" + sum);
}

TEST_F(QueueFileTest, SavedQueueOpensAgainTheSameWithPrivateMode) {
    // With AutoStart off the second download is idle when saved. It comes back waiting all the
    // same, because opening a queue puts unfinished downloads in line.
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.general.AutoStart = 0; });
    ASSERT_EQ(doc_->NewDownload("http://a.example/done.zip"), 1);
    ASSERT_EQ(doc_->NewDownload("http://a.example/own.zip"), 1);
    doc_->GetDownload(0)->SetState(kStateOk);
    // The block is changed as a copy and takes effect when SetSettingsBlock hands it back. Login
    // is not set here, so that its value after the reload can be checked.
    DownloadSettingsBlock own = doc_->GetDownload(1)->Record().GetSettingsBlock();
    own.url.Advanced = 1;
    own.url.Password = "secret";
    own.url.UserName = "me";
    own.general.BlockSize = 650000;
    doc_->GetDownload(1)->Record().SetSettingsBlock(own);

    const std::string path = home_ / "q.dlq";
    ASSERT_TRUE(doc_->File().OnSaveDocument(path));
    EXPECT_EQ(doc_->IsModified(), 0);
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask leaves the permission bits. The saved queue carries a user name and password, so
    // its owner alone may read or write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Calling rfind with position 0 looks at the start of the text alone, so this asks whether the
    // file begins with that line.
    EXPECT_EQ(ReadFile(path).rfind("; Created by Halvo version 1.3.0 (build 157)\r\n", 0), 0u);

    ASSERT_TRUE(doc_->File().OnOpenDocument(path));
    EXPECT_EQ(doc_->File().GetPathName(), path);
    EXPECT_EQ(Urls(), (std::vector<std::string>{"http://a.example/done.zip",
                                                "http://a.example/own.zip"}));
    EXPECT_EQ(States(), (std::vector<int>{kStateOk, kStateWaitingInQueue}));
    const DownloadSettingsBlock back = doc_->GetDownload(1)->Record().GetSettingsBlock();
    EXPECT_EQ(back.general.BlockSize, 650000);
    EXPECT_EQ(back.url.Password, "secret");
    EXPECT_EQ(back.url.Login, 1);  // a user name switches the login on
}

// The queue keeps which file holds each download's data, and the server's
// version of it, so that the next open resumes that file and only that one
// and only with that version; an older queue, which does not say, loads with
// no file taken as a download's and no version known.
TEST_F(QueueFileTest, TheQueueKeepsWhoseFileItIs) {
    const std::string folder = home_ / "out/";
    const std::string contents[] = {"abc", "defg"};
    // Both addresses end in x.bin and share one folder, so the second download has to get another
    // name, x (1).bin.
    for (const char* host : {"a", "b"}) AddIdle(std::string("http://") + host + ".example/x.bin");
    for (int i = 0; i < 2; ++i) {
        CDownloadRecord& r = doc_->GetDownload(i)->Record();
        // The worker is used for its file writes alone, without a transfer. It opens, writes and
        // closes in that order, and its download is then the owner of the file on disk.
        CWorker worker(r, ProgramEngine());  // the writes of a run
        CWorkerWrites& w = worker.Writes();
        ASSERT_EQ(w.LocalFileOpen(), 1);
        ASSERT_EQ(w.LocalFileWrite(contents[i].data(), static_cast<int>(contents[i].size())), 1);
        w.LocalFileClose(false);
    }
    // The second download gets no validator, and its block in the file is expected to have no
    // _Validator line instead of an empty one.
    doc_->GetDownload(0)->Record().SetValidator("\"5f3a-1d\"");
    const std::string path = home_ / "q.dlq";
    ASSERT_TRUE(doc_->File().OnSaveDocument(path));
    const std::string text = ReadFile(path);
    // Searching for the lines as one piece also fixes their order: the details come first and Url
    // closes the block. The file name is stored without its folder.
    EXPECT_NE(text.find("\r\n_LocalFile=x.bin\r\n_Validator=\"5f3a-1d\"\r\n_IsOk=0\r\nUrl=http://a.example/x.bin\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\n_LocalFile=x (1).bin\r\n_IsOk=0\r\nUrl=http://b.example/x.bin\r\n"),
              std::string::npos)
        << text;

    ASSERT_TRUE(doc_->File().OnOpenDocument(path));
    ASSERT_EQ(doc_->GetCount(), 2);
    EXPECT_EQ(doc_->GetDownload(0)->GetLocalFileName(), folder + "x.bin");
    // The sizes 3 and 4 are the lengths of abc and defg, found again through the names kept in the
    // queue.
    EXPECT_EQ(doc_->GetDownload(0)->Record().GetLocalSize(), 3);
    EXPECT_EQ(doc_->GetDownload(1)->GetLocalFileName(), folder + "x (1).bin");
    EXPECT_EQ(doc_->GetDownload(1)->Record().GetLocalSize(), 4);
    EXPECT_EQ(doc_->GetDownload(0)->Record().GetValidator(), "\"5f3a-1d\"");
    EXPECT_EQ(doc_->GetDownload(1)->Record().GetValidator(), "");

    // The older queue is made by cutting three lines out of the new one. Each has to occur in the
    // text, since erase throws when find returns npos.
    std::string older = text;
    for (const char* line : {"_LocalFile=x.bin\r\n", "_LocalFile=x (1).bin\r\n", "_Validator=\"5f3a-1d\"\r\n"})
        older.erase(older.find(line), std::string(line).size());
    ASSERT_TRUE(WriteFile(path, older));
    ASSERT_TRUE(doc_->File().OnOpenDocument(path));
    ASSERT_EQ(doc_->GetCount(), 2);
    // Files with fitting names still lie in the folder, but without the stored name they are not
    // taken over, so the size is 0. The reads below show that their contents are left alone.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(doc_->GetDownload(i)->Record().GetLocalSize(), 0);
    EXPECT_EQ(doc_->GetDownload(0)->Record().GetValidator(), "");
    EXPECT_EQ(ReadFile(folder + "x.bin"), "abc");
    EXPECT_EQ(ReadFile(folder + "x (1).bin"), "defg");
}

TEST_F(QueueFileTest, ALongQueueIsWrittenInPiecesAndReadsBackWhole) {
    std::string list;
    for (int i = 0; i < 3000; ++i) list += "http://a.example/" + std::to_string(i) + ".zip\n";
    const std::string listPath = home_ / "long.lst";
    WriteFile(listPath, list);
    ASSERT_TRUE(doc_->File().ImportList(listPath));
    const std::vector<std::string> urls = Urls();

    std::vector<std::size_t> pieces;
    std::string text;
    // The callback gets the text piece by piece, and its result decides whether the save goes on.
    // Joined together, the pieces must equal the file written below.
    ASSERT_TRUE(doc_->File().SaveQueue([&](std::string_view piece) {
        pieces.push_back(piece.size());
        text += piece;
        return true;
    }));
    ASSERT_GE(pieces.size(), 2u);
    // A piece may go beyond kSavePiece, but by less than 1024 bytes for these short entries.
    for (std::size_t size : pieces) EXPECT_LT(size, CQueueFile::kSavePiece + 1024);

    const std::string path = home_ / "long.dlq";
    ASSERT_TRUE(doc_->File().OnSaveDocument(path));
    EXPECT_EQ(ReadFile(path), text);
    ASSERT_TRUE(doc_->File().OnOpenDocument(path));
    EXPECT_EQ(Urls(), urls);

    // A piece refused ends the save; a file that cannot be made is no save
    // and leaves the queue modified.
    int offered = 0;
    // The first call raises offered to 1, and 1 < 0 is false, so that piece is refused. The count
    // staying at 1 shows that no second piece was offered.
    EXPECT_FALSE(doc_->File().SaveQueue([&](std::string_view) { return ++offered < 0; }));
    EXPECT_EQ(offered, 1);
    // The flag is set by hand so that the failed save has something to clear by mistake. The
    // folder no/such does not exist, so the file cannot be created.
    doc_->SetModifiedFlag(1);
    EXPECT_FALSE(doc_->File().OnSaveDocument(home_ / "no/such/q.dlq"));
    EXPECT_EQ(doc_->IsModified(), 1);
    EXPECT_EQ(ReadFile(path), text);
}

TEST_F(QueueFileTest, InvalidLineAnsweredNoFailsTheOpenAndKeepsWhatWasRead) {
    const std::string path = home_ / "bad.dlq";
    WriteFile(path, "http://a.example/1\nMaxActive=99\nbogus line\nhttp://a.example/2\n");
    // The answer No stops the reading at the bogus line, so the second address is not reached,
    // while the row read before it stays.
    ui_.answer = false;
    EXPECT_FALSE(doc_->File().OnOpenDocument(path));
    EXPECT_EQ(Urls(), std::vector<std::string>{"http://a.example/1"});
    // One question for the whole file: MaxActive=99 is recognised as a setting and raises none,
    // although it changes nothing in the program's values.
    ASSERT_EQ(ui_.questions.size(), 1u);
    EXPECT_EQ(ui_.questions[0], "Invalid string [bogus line] - ignored.\nContinue load this file?");
    EXPECT_EQ(doc_->Settings().limits.MaxActive, 0);  // the queue never sets program values
    // A half-read queue must not be saved over its file.
    doc_->File().AutoSave();
    EXPECT_EQ(ReadFile(path), "http://a.example/1\nMaxActive=99\nbogus line\nhttp://a.example/2\n");

    ui_.answer = true;
    EXPECT_TRUE(doc_->File().OnOpenDocument(path));
    EXPECT_EQ(doc_->GetCount(), 2);
    // Read, but not whole: the skipped line would be lost by a save.
    EXPECT_TRUE(doc_->File().LastLoadLeftSomethingOut());
    // With no path kept, the document has no file that a later save could replace by the shortened
    // queue.
    EXPECT_EQ(doc_->File().GetPathName(), "");

    // A line of any length is quoted by its first 200 characters.
    ui_.questions.clear();
    // LoadQueue takes the text directly, without a file. The three bytes after the 200 letters in
    // the expected question are the UTF-8 form of an ellipsis.
    EXPECT_TRUE(doc_->File().LoadQueue(std::string(100000, 'y') + "\nhttp://a.example/3\n"));
    ASSERT_EQ(ui_.questions.size(), 1u);
    EXPECT_EQ(ui_.questions[0],
              "Invalid string [" + std::string(200, 'y') + "\xE2\x80\xA6] - ignored.\nContinue load this file?");
}

TEST_F(QueueFileTest, AQueueCutOffInsideABlockKeepsNoName) {
    const std::string path = home_ / "cut.dlq";
    // The second block has no Url line to close it, so it yields no download. The open still
    // succeeds, but reports that something was left out and drops the path.
    const std::string text = "Info=a\r\nUrl=http://a.example/1\r\nInfo=b\r\n_IsOk=1\r\n";
    WriteFile(path, text);
    ASSERT_TRUE(doc_->File().OnOpenDocument(path));
    EXPECT_EQ(Urls(), std::vector<std::string>{"http://a.example/1"});
    EXPECT_TRUE(doc_->File().LastLoadLeftSomethingOut());
    EXPECT_EQ(doc_->File().GetPathName(), "");
    doc_->File().AutoSave();
    EXPECT_EQ(ReadFile(path), text);

    // The same text ending right after the first Url is whole, so the document keeps the path.
    WriteFile(path, "Info=a\r\nUrl=http://a.example/1\r\n");
    ASSERT_TRUE(doc_->File().OnOpenDocument(path));
    EXPECT_FALSE(doc_->File().LastLoadLeftSomethingOut());
    EXPECT_EQ(doc_->File().GetPathName(), path);
}

TEST_F(QueueFileTest, OldFormatIsRefusedAndNeverOverwritten) {
    const std::string path = home_ / "old.dlq";
    // The length is given because of the NUL bytes: 4 bytes and 16 characters make 20.
    const std::string bytes("\x64\0\0\0old binary queue", 20);
    WriteFile(path, bytes);
    // The path is set beforehand, so the document already points at this file when the open is
    // refused. The row added later gives AutoSave something to write, and the file must still keep
    // its bytes.
    doc_->File().SetPathName(path);
    EXPECT_FALSE(doc_->File().OnOpenDocument(path));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], "This version not support old file format");
    EXPECT_EQ(doc_->GetCount(), 0);
    AddIdle("http://a.example/new");
    doc_->File().AutoSave();
    EXPECT_EQ(ReadFile(path), bytes);

    EXPECT_FALSE(doc_->File().MergeFile(path));
    EXPECT_EQ(ui_.messages.back(), "You cannot merge files in old format");
}

TEST_F(QueueFileTest, ShortAndEmptyFilesAreQueueText) {
    const std::string empty = home_ / "empty.dlq";
    WriteFile(empty, "");
    EXPECT_TRUE(doc_->File().OnOpenDocument(empty));
    EXPECT_EQ(doc_->GetCount(), 0);
    const std::string tiny = home_ / "tiny.dlq";
    WriteFile(tiny, std::string("\x01\0\0", 3));  // under 4 bytes: not the old format
    // Should the three bytes be asked about as an invalid line, Yes lets the load go on. The empty
    // message list shows that the refusal for the old format was not raised.
    ui_.answer = true;
    EXPECT_TRUE(doc_->File().OnOpenDocument(tiny));
    EXPECT_TRUE(ui_.messages.empty());
    // Opening a file that does not exist fails, and its path must not stay behind as the
    // document's name.
    EXPECT_FALSE(doc_->File().OnOpenDocument(home_ / "absent.dlq"));
    EXPECT_TRUE(doc_->File().GetPathName().empty());
}

TEST_F(QueueFileTest, MergeAddsAfterTheQueueAndSkipsKnownAddresses) {
    AddIdle("http://a.example/1");
    const std::string other = home_ / "other.dlq";
    // StoreIn belongs to the block closed by the first Url. That address is already queued, so the
    // block is skipped as a whole, and the second Url starts without the folder.
    WriteFile(other, "StoreIn=/merged/\nUrl=http://a.example/1\nUrl=http://a.example/2\n");
    ASSERT_TRUE(doc_->File().MergeFile(other));
    EXPECT_EQ(Urls(), (std::vector<std::string>{"http://a.example/1", "http://a.example/2"}));
    // The block of the known address was dropped with it.
    EXPECT_NE(doc_->GetDownload(1)->Record().GetUrlSettings().StoreIn, "/merged/");
}

}  // namespace
}  // namespace queuetest
