// Whole downloads whose bodies arrive in random pieces with short pauses, as
// over a real network, at block sizes on both sides of the local file's
// gathering limits, in one go and after a connection dropped in the middle
// of the body and the resume, over HTTP, HTTPS (nginx's TLS in front of the
// scripted server) and FTP: every file equals its source.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/files.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/ftp_scripts.h"
#include "tests/support/nginx_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_ca.h"
#include "tests/support/test_files.h"
#include "tests/support/test_seed.h"

namespace enginetest {
namespace {

using testsupport::ScriptedServer;

constexpr std::int64_t kSourceSize = 2 * 1024 * 1024 + 12345;
constexpr std::int64_t kMaxPiece = 512 * 1024;
constexpr int kMaxPauseMs = 3;
// A sanitizer build reads the smallest blocks slowly: no wait of a script
// may end before the download does.
constexpr int kScriptTimeoutMs = 120000;
constexpr int kBlockSizes[] = {32, 1000, 65536, 131071, 131072, 262144, 400000, 650000};
enum class Protocol { Http, Https, Ftp };
const char* const kProtocolNames[] = {"HTTP", "HTTPS", "FTP"};

struct Case {
    Protocol protocol = Protocol::Http;
    int blockSize = 0;
    bool cut = false;
    std::uint32_t seed = 0;
    std::string name;        // the file's name, on the server and here
    std::int64_t cutAt = 0;  // body bytes before the drop
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<CDownload> download;

    std::string Title() const {
        return std::string(kProtocolNames[static_cast<int>(protocol)]) + " BlockSize " +
               std::to_string(blockSize) + (cut ? " with a cut at " + std::to_string(cutAt) : "");
    }
};

std::string Head200() {
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kSourceSize) + "\r\n\r\n";
}

std::string Head206(std::int64_t from) {
    return "HTTP/1.0 206 Partial Content\r\nContent-Length: " + std::to_string(kSourceSize - from) +
           "\r\nContent-Range: bytes " + std::to_string(from) + "-" + std::to_string(kSourceSize - 1) + "/" +
           std::to_string(kSourceSize) + "\r\n\r\n";
}

class UnevenPiecesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(ca.Ok());
        ASSERT_TRUE(platform::CreateFolders(Folder()));
        source = testsupport::RandomBytes(static_cast<std::size_t>(kSourceSize), 21);
        ASSERT_TRUE(testsupport::WriteFile(sourcePath, source));
        doc.general.TryCount = 3;
        doc.ftp.PasvMode = 1;
        doc.http.CaFile = ca.CertFile();
    }

    // The conversations of one case: the body in pieces, and after a cut the
    // rest from where the drop left the file.
    void AddScripts(Case& c) {
        const std::uint32_t resumeSeed = c.seed ^ 0x9e3779b9u;
        if (c.protocol == Protocol::Ftp) {
            Script first;
            first.Timeout(kScriptTimeoutMs);
            Listing(ProbeRest(Login(first)), ListLine(kSourceSize, '-', c.name), c.name);
            Retr(first, "", "", "150 Opening BINARY mode data connection for " + c.name + "\r\n", c.name);
            first.OnData().SendFile(sourcePath).RandomPieces(c.seed, kMaxPiece, kMaxPauseMs);
            if (!c.cut) {
                first.Close().OnControl().Send("226 ok\r\n").ExpectLine("QUIT");
                c.server->Add(first);
                return;
            }
            first.CloseAfter(c.cutAt).OnControl().Send("426 Connection closed; transfer aborted.\r\n").ExpectLine("QUIT");
            Script second;
            second.Timeout(kScriptTimeoutMs);
            Login(second);
            Retr(second, "REST " + std::to_string(c.cutAt), "350 ok\r\n", "150 go\r\n", c.name);
            second.OnData().SendFile(sourcePath, c.cutAt).RandomPieces(resumeSeed, kMaxPiece, kMaxPauseMs).Close();
            second.OnControl().Send("226 ok\r\n").ExpectLine("QUIT");
            c.server->Add(first);
            c.server->Add(second);
            return;
        }
        Script first;
        first.Timeout(kScriptTimeoutMs).Expect("\r\n\r\n").Send(Head200()).SendFile(sourcePath).RandomPieces(c.seed, kMaxPiece, kMaxPauseMs);
        if (!c.cut) {
            c.server->Add(first.Close());
            return;
        }
        c.server->Add(first.CloseAfter(c.cutAt));
        Script second;
        second.Timeout(kScriptTimeoutMs).Expect("\r\n\r\n").Send(Head206(c.cutAt)).SendFile(sourcePath, c.cutAt);
        c.server->Add(second.RandomPieces(resumeSeed, kMaxPiece, kMaxPauseMs).Close());
    }

    // A download of its own settings: the document's, with the case's block size.
    std::unique_ptr<CDownload> DownloadOf(const Case& c, const std::string& url) {
        auto d = std::make_unique<CDownload>(url.c_str());
        DownloadSettingsBlock block = d->Record().GetSettingsBlock();
        block.url.Advanced = 1;
        block.general = doc.general;
        block.general.BlockSize = c.blockSize;
        block.ftp = doc.ftp;
        block.proxy = doc.proxy;
        block.http = doc.http;
        d->Record().SetSettingsBlock(block);
        return d;
    }

    testsupport::TestCa ca;
    testsupport::TempDir sourceDir{"halvo-uneven"};
    const std::string sourcePath = sourceDir / "source.bin";
    std::string source;
};

// All cases at once, each with its own server and download.
TEST_F(UnevenPiecesTest, EveryFileEqualsItsSource) {
    const std::uint32_t seed = testsupport::TestSeed();
    SCOPED_TRACE(testsupport::SeedNote(seed));
    std::mt19937 random(seed);
    std::vector<Case> cases;
    for (const Protocol protocol : {Protocol::Http, Protocol::Https, Protocol::Ftp})
        for (const int blockSize : kBlockSizes)
            for (const bool cut : {false, true}) {
                Case c;
                c.protocol = protocol;
                c.blockSize = blockSize;
                c.cut = cut;
                c.seed = static_cast<std::uint32_t>(random());
                c.name = "case-" + std::to_string(cases.size()) + ".bin";
                c.cutAt = cut ? kSourceSize / 4 + static_cast<std::int64_t>(random() % (kSourceSize / 2)) : 0;
                c.server = std::make_unique<ScriptedServer>();
                AddScripts(c);
                cases.push_back(std::move(c));
            }

    // One nginx gives every HTTPS case its TLS, each under a path of its own.
    testsupport::NginxServer web;
    const testsupport::TestCa::Issued site = ca.Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"});
    web.EnableTls(site.cert, site.key);
    web.AddServerConfig("proxy_buffering off;");  // each piece goes on as it comes
    web.AddServerConfig("proxy_buffer_size 256k; proxy_buffers 4 256k; proxy_busy_buffers_size 512k;");
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i].protocol == Protocol::Https)
            web.AddServerConfig("location /c" + std::to_string(i) + "/ { proxy_pass http://" +
                                cases[i].server->HostPort() + "/; }");
    ASSERT_TRUE(web.Start());

    for (std::size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        switch (c.protocol) {
        case Protocol::Http: c.download = DownloadOf(c, c.server->Url(c.name)); break;
        case Protocol::Https: c.download = DownloadOf(c, web.Url("/c" + std::to_string(i) + "/" + c.name)); break;
        case Protocol::Ftp: c.download = DownloadOf(c, "ftp://" + c.server->HostPort() + "/" + c.name); break;
        }
        ASSERT_TRUE(c.download->Start()) << c.Title();
    }
    const bool ended = WaitFor(
        [&] {
            for (const Case& c : cases)
                if (c.download->Record().IsActive()) return false;
            return true;
        },
        std::chrono::seconds(240));
    EXPECT_TRUE(ended);

    for (Case& c : cases) {
        SCOPED_TRACE(c.Title());
        CDownload& d = *c.download;
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        const std::string local = testsupport::ReadFile(PathOf(c.name));
        const auto differ = std::mismatch(local.begin(), local.end(), source.begin(), source.end());
        EXPECT_TRUE(local.size() == source.size() && differ.first == local.end())
            << local.size() << " bytes, the first wrong one at " << (differ.first - local.begin());
        EXPECT_EQ(d.Record().GetAttempt(), c.cut ? 2 : 1) << LogOf(d);
        if (c.cut && c.protocol != Protocol::Ftp) {
            EXPECT_NE(c.server->Received(1).find("Range: bytes=" + std::to_string(c.cutAt) + "-\r\n"),
                      std::string::npos)
                << c.server->Received(1);
        }
        EXPECT_TRUE(c.server->WaitDone(std::chrono::seconds(10)));
        EXPECT_TRUE(c.server->Errors().empty()) << ::testing::PrintToString(c.server->Errors());
    }
}

}  // namespace
}  // namespace enginetest
