// Metalink documents: what a file becomes (size, strongest hash, pieces,
// mirrors by priority), the parts left out with a reason, and documents that
// are refused whole.
#include <gtest/gtest.h>

#include "integrity/metalink.h"

namespace {

// Feeds hand-written documents to ReadMetalink and checks its three outcomes: files without
// problems, files with numbered problems beside them, and a refusal with an error text and no
// files. Doc wraps file elements in a root with the right namespace, so many cases vary only what
// stands inside it, while those that need another root or a DOCTYPE are spelled out whole. Every
// call gets a fresh Metalink and error string, so nothing left by one case can hide a fault in the
// next.
const std::string kSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kMd5 = "900150983cd24fb0d6963f7d28e17f72";

// The files text goes in unescaped, so a case can pass broken markup and still have a proper head
// and end tag around it.
std::string Doc(const std::string& files) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<metalink xmlns=\"urn:ietf:params:xml:ns:metalink\">\n"
           "  <published>2026-12-31T10:00:00Z</published>\n" +
           files + "</metalink>\n";
}

TEST(Metalink, FileWithEverything) {
    const std::string text = Doc(
        "<file name=\"debian.iso\">\n"
        "  <size>600000</size>\n"
        "  <hash type=\"md5\">" + kMd5 + "</hash>\n"
        "  <hash type=\"sha-256\">\n    " + kSha256 + "\n  </hash>\n"
        "  <hash type=\"sha-384\">00</hash>\n"  // not ours: no fault
        "  <pieces length=\"262144\" type=\"sha-1\">\n"
        "    <hash>" + std::string(40, 'a') + "</hash><hash>" + std::string(40, 'b') + "</hash>"
        "<hash>" + std::string(40, 'c') + "</hash>\n"
        "  </pieces>\n"
        "  <url location=\"de\" priority=\"2\">http://de.example/debian.iso</url>\n"
        "  <url>http://any.example/debian.iso</url>\n"
        "  <url priority=\"1\">ftp://first.example/debian.iso</url>\n"
        "  <url priority=\"2\">http://second.example/debian.iso</url>\n"
        "  <metaurl mediatype=\"torrent\">http://t.example/debian.torrent</metaurl>\n"
        "  <unknown><url>http://not.a.mirror/</url></unknown>\n"
        "</file>\n");
    Metalink got;
    std::string error;
    ASSERT_TRUE(ReadMetalink(text, got, error)) << error;
    EXPECT_TRUE(got.problems.empty());
    ASSERT_EQ(got.files.size(), 1u);
    const MetalinkFile& f = got.files[0];
    EXPECT_EQ(f.name, "debian.iso");
    EXPECT_EQ(f.size, 600000);
    // The md5 stands first in the document, yet the sha-256 is the one kept: strength decides, not
    // order. The line breaks and spaces around the digest are not part of it.
    EXPECT_EQ(ChecksumText(f.hash), "sha-256=" + kSha256);
    EXPECT_EQ(f.pieces.algorithm, HashAlgorithm::Sha1);
    EXPECT_EQ(f.pieces.length, 262144);
    // 600000 bytes in pieces of 262144 make two full pieces (524288) and a last one of 75712, so
    // three digests are the right count for the size.
    ASSERT_EQ(f.pieces.digests.size(), 3u);
    EXPECT_EQ(HexText(f.pieces.digests[2]), std::string(40, 'c'));
    std::vector<std::string> urls;
    for (const MetalinkUrl& u : f.urls) urls.push_back(u.url);
    // Priority 1 comes first, the two mirrors with priority 2 keep their document order, and the
    // one without a priority goes last. The addresses in metaurl and in the unknown element are
    // not taken as mirrors.
    EXPECT_EQ(urls, (std::vector<std::string>{"ftp://first.example/debian.iso", "http://de.example/debian.iso",
                                              "http://second.example/debian.iso", "http://any.example/debian.iso"}));
    EXPECT_EQ(f.urls[1].location, "de");
}

TEST(Metalink, PartsLeftOut) {
    const std::string url = "<url>http://h/x</url>";
    struct Case {
        const char* what;
        std::string file;
        unsigned problem;  // 0: the file is kept whole
        bool kept;
    };
    // Each case has one fault at most. With size 10 and length 4, three pieces are needed (4 + 4 +
    // 2) and one is given; with size 4 one piece is right, so there only the digest text is wrong.
    // The overlong address costs the file just that mirror, since a second one follows.
    const Case cases[] = {
        {"folder in the name", "<file name=\"sub/dir/a.bin\">" + url + "</file>", 0, true},
        {"parent folder", "<file name=\"../a.bin\">" + url + "</file>", 1794, false},
        {"parent inside", "<file name=\"sub/../../a.bin\">" + url + "</file>", 1794, false},
        {"absolute", "<file name=\"/etc/passwd\">" + url + "</file>", 1794, false},
        {"no name", "<file>" + url + "</file>", 1794, false},
        {"only dots", "<file name=\"...\">" + url + "</file>", 1794, false},
        {"no address", "<file name=\"a\"><size>3</size></file>", 1795, false},
        {"bad size", "<file name=\"a\"><size>-3</size>" + url + "</file>", 1797, true},
        {"bad hash", "<file name=\"a\"><hash type=\"sha-256\">" + kMd5 + "</hash>" + url + "</file>", 1798, true},
        {"pieces short", "<file name=\"a\"><size>10</size><pieces length=\"4\" type=\"md5\"><hash>" + kMd5 +
                             "</hash></pieces>" + url + "</file>", 1799, true},
        {"pieces, no size", "<file name=\"a\"><pieces length=\"4\" type=\"md5\"><hash>" + kMd5 +
                                "</hash></pieces>" + url + "</file>", 1799, true},
        {"piece not hex", "<file name=\"a\"><size>4</size><pieces length=\"4\" type=\"md5\"><hash>zz</hash></pieces>" +
                              url + "</file>", 1799, true},
        {"long address", "<file name=\"a\"><url>http://h/" + std::string(9000, 'x') + "</url>" + url + "</file>", 1800, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Metalink got;
        std::string error;
        // A good file after the case is never spoilt by it.
        ASSERT_TRUE(ReadMetalink(Doc(c.file + "<file name=\"good\">" + url + "</file>"), got, error)) << error;
        ASSERT_EQ(got.files.size(), c.kept ? 2u : 1u);
        EXPECT_EQ(got.files.back().name, "good");
        if (c.kept) {
            // A faulty piece list is dropped whole, never kept in part, while the file itself
            // stays.
            EXPECT_EQ(got.files[0].pieces.algorithm, HashAlgorithm::None);
        }
        if (c.problem == 0) {
            EXPECT_TRUE(got.problems.empty());
        } else {
            // One fault gives one problem, also when it costs the whole file.
            ASSERT_EQ(got.problems.size(), 1u);
            EXPECT_EQ(got.problems[0].text, c.problem);
        }
    }
    Metalink got;
    std::string error;
    ASSERT_TRUE(ReadMetalink(Doc("<file name=\"sub/a.bin\"><url>http://h/x</url></file>"
                                 "<file name=\"other/a.bin\"><url>http://h/y</url></file>"), got, error));
    ASSERT_EQ(got.files.size(), 1u);  // both would be the same file of the folder
    // Names are compared after the folder part is taken off.
    EXPECT_EQ(got.files[0].name, "a.bin");
    ASSERT_EQ(got.problems.size(), 1u);
    EXPECT_EQ(got.problems[0].text, 1796);
}

TEST(Metalink, DocumentsRefused) {
    // Entity b is five times a, so the name would grow to 50 letters. Namespace and mirror are in
    // order, which leaves the DOCTYPE as the reason to refuse.
    const std::string entities =
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
        "<metalink xmlns=\"urn:ietf:params:xml:ns:metalink\"><file name=\"&b;\"><url>http://h/</url></file></metalink>";
    const std::string cases[] = {
        "",
        "not xml at all",
        Doc("<file name=\"a\"><url>http://h/x</url>"),  // cut off
        Doc("<file name=\"a\"><url>http://h/x</url></fil></file>"),
        "<metalink><file name=\"a\"><url>http://h/x</url></file></metalink>",  // no namespace
        "<metalink xmlns=\"http://www.metalinker.org/\" version=\"3.0\"><files/></metalink>",
        "<html><body>a proxy's page</body></html>",
        entities,
        "<?xml version=\"1.0\"?><!DOCTYPE m SYSTEM \"file:///etc/passwd\"><metalink/>",
        Doc("") + "<trailing/>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        Metalink got;
        std::string error;
        EXPECT_FALSE(ReadMetalink(text, got, error));
        EXPECT_FALSE(error.empty());
        // Holds also for the documents that break only after a complete address: nothing read
        // before the error may be handed out.
        EXPECT_TRUE(got.files.empty());
    }
}

}  // namespace
