// Import list with the files a publisher gives beside downloads: a checksum
// file gives sums to the downloads it names, a Metalink becomes downloads
// with their mirrors, size and sums, which the queue file keeps.
#include <gtest/gtest.h>

#include "engine/download_state.h"
#include "tests/queue/doc_fixture.h"
#include "tests/support/test_files.h"

namespace queuetest {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

const std::string kSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class IntegrityImportTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        doc_->ChangeSettings([](ProgramWideSettings& s) { s.limits.MaxActive = 0; });  // nothing starts
    }
    UrlSettings Url(int i) { return doc_->GetDownload(i)->Record().GetUrlSettings(); }
};

TEST_F(IntegrityImportTest, ChecksumFileGivesSumsByFileName) {
    doc_->ChangeSettings([](ProgramWideSettings& s) { s.general.AutoStart = 0; });
    ASSERT_EQ(doc_->NewDownload("http://a.example/pub/debian.iso"), 1);
    ASSERT_EQ(doc_->NewDownload("http://a.example/other.iso"), 1);
    const std::string sums = home_ / "SHA256SUMS";
    WriteFile(sums, "# made by sha256sum\n" + kSha256 + "  ./debian.iso\nnot a sum line\n");
    ASSERT_TRUE(doc_->File().ImportList(sums));
    EXPECT_EQ(doc_->GetCount(), 2);  // no address was taken from it
    EXPECT_EQ(Url(0).Checksum, "sha-256=" + kSha256);
    EXPECT_EQ(Url(1).Checksum, "");
    ASSERT_EQ(ui_.messages.size(), 2u);  // the bad line, then the count
    EXPECT_NE(ui_.messages[0].find("SHA256SUMS, line 3"), std::string::npos) << ui_.messages[0];
    EXPECT_NE(ui_.messages[1].find("1 downloads got their sums"), std::string::npos) << ui_.messages[1];
}

TEST_F(IntegrityImportTest, MetalinkBecomesDownloadsKeptByTheQueue) {
    const std::string meta = home_ / "set.meta4";
    WriteFile(meta, "<?xml version=\"1.0\"?><metalink xmlns=\"urn:ietf:params:xml:ns:metalink\">"
                    "<file name=\"../../etc/x.iso\"><url>http://h/x</url></file>"
                    "<file name=\"dir/a.iso\"><size>5</size><hash type=\"sha-256\">" + kSha256 + "</hash>"
                    "<pieces length=\"4\" type=\"sha-256\"><hash>" + kSha256 + "</hash><hash>" + kSha256 + "</hash></pieces>"
                    "<url priority=\"2\">http://second.example/a b.iso</url>"
                    "<url priority=\"1\">http://first.example/a.iso</url>"
                    "<url>gopher://old.example/a.iso</url></file>"
                    "<file name=\"b.iso\"><url>ftp://only.example/b.iso</url></file>"
                    "</metalink>");
    ASSERT_TRUE(doc_->File().ImportList(meta));
    ASSERT_EQ(doc_->GetCount(), 2);
    EXPECT_EQ(doc_->GetDownload(0)->Record().GetUrl(), "http://first.example/a.iso");
    EXPECT_EQ(Url(0).SaveAs, "a.iso");  // in the download folder, never below or above it
    EXPECT_EQ(Url(0).Mirrors, "http://second.example/a%20b.iso");
    EXPECT_EQ(Url(0).Size, "5");
    EXPECT_EQ(Url(0).Checksum, "sha-256=" + kSha256);
    EXPECT_EQ(Url(0).Pieces, "sha-256 4 " + kSha256 + " " + kSha256);
    EXPECT_EQ(doc_->GetDownload(0)->Record().MirrorUrls(),
              (std::vector<std::string>{"http://first.example/a.iso", "http://second.example/a%20b.iso"}));
    EXPECT_EQ(doc_->GetDownload(1)->Record().GetUrl(), "ftp://only.example/b.iso");
    EXPECT_EQ(Url(1).Mirrors, "");
    ASSERT_EQ(ui_.messages.size(), 1u);  // the file that would leave the folder
    EXPECT_NE(ui_.messages[0].find("../../etc/x.iso"), std::string::npos) << ui_.messages[0];

    const std::string path = home_ / "q.dlq";
    ASSERT_TRUE(doc_->File().OnSaveDocument(path));
    ASSERT_TRUE(doc_->File().OnOpenDocument(path));
    ASSERT_EQ(doc_->GetCount(), 2);
    EXPECT_EQ(Url(0).Mirrors, "http://second.example/a%20b.iso");
    EXPECT_EQ(Url(0).Pieces, "sha-256 4 " + kSha256 + " " + kSha256);
    EXPECT_EQ(Url(0).Size, "5");
    // The second has none of them, and the queue text none of their lines.
    EXPECT_EQ(ReadFile(path).find("Mirrors="), ReadFile(path).rfind("Mirrors="));

    // A document that is none is refused whole, and says why.
    const std::string broken = home_ / "broken.meta4";
    WriteFile(broken, "<metalink xmlns=\"urn:ietf:params:xml:ns:metalink\"><file name=\"c\">");
    ui_.messages.clear();
    EXPECT_FALSE(doc_->File().ImportList(broken));
    EXPECT_EQ(doc_->GetCount(), 2);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].find("is no Metalink"), std::string::npos) << ui_.messages[0];
}

}  // namespace
}  // namespace queuetest
