// The path every received block takes (session read-ahead, procedure, local
// file, counters), driven with random block sizes against servers that send
// in random pieces with short pauses, while settings change, the traffic
// allowance meters and downloads are destroyed under way: every file equals
// its source, and the counters equal the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/traffic.h"
#include "platform/files.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/ftp_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_seed.h"

namespace enginetest {
namespace {

using namespace std::chrono_literals;
using testsupport::Script;
using testsupport::ScriptedServer;

// Between lo and hi, evenly on a log scale: small and large values alike.
std::int64_t LogUniform(std::mt19937& rng, std::int64_t lo, std::int64_t hi) {
    std::uniform_real_distribution<double> d(std::log(static_cast<double>(lo)),
                                             std::log(static_cast<double>(hi) + 1));
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::exp(d(rng))), lo, hi);
}

std::string Chunked(std::mt19937& rng, const std::string& body) {
    std::string out;
    char size[32];
    for (std::size_t i = 0; i < body.size();) {
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(LogUniform(rng, 1, 100000)), body.size() - i);
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size + body.substr(i, n) + "\r\n";
        i += n;
    }
    return out + "0\r\n\r\n";
}

class RandomBlocksTest : public EngineTest {
protected:
    void TearDown() override {
        SetTrafficAllowance(-1);
        EngineTest::TearDown();
    }
    std::string Local() { return testsupport::ReadFile(PathOf("f.bin")); }
};

// HTTP replies with a length, without one and chunked, from the start or
// resumed, in random pieces; now and then BlockSize changes under way, for the
// program (the document's settings) or for the download alone (its own).
TEST_F(RandomBlocksTest, HttpBodiesInRandomPiecesArriveExact) {
    const std::uint32_t seed = testsupport::TestSeed();
    SCOPED_TRACE(testsupport::SeedNote(seed));
    std::mt19937 rng(seed);
    for (int trial = 0; trial < 16; ++trial) {
        const std::int64_t size = LogUniform(rng, 1, 700000);
        const int blockSize = static_cast<int>(LogUniform(rng, 32, 650000));
        const int framing = std::uniform_int_distribution<int>(0, 2)(rng);  // length, close, chunked
        const std::int64_t partial =
            framing == 0 && rng() % 2 ? std::uniform_int_distribution<std::int64_t>(0, size - 1)(rng) : 0;
        const int change = std::uniform_int_distribution<int>(0, 2)(rng);  // none, program, own
        const int newBlockSize = static_cast<int>(LogUniform(rng, 32, 650000));
        const int pauseMs = std::uniform_int_distribution<int>(0, 2)(rng);
        const int keepAlive = static_cast<int>(rng() % 2);  // an HTTP/1.1 answer may then be kept
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << size << " bytes, BlockSize "
                                          << blockSize << ", framing " << framing << ", from " << partial
                                          << ", change " << change << " to " << newBlockSize
                                          << ", pauses up to " << pauseMs << " ms, keep-alive " << keepAlive);
        const std::string source = testsupport::RandomBytes(static_cast<std::size_t>(size), rng());
        platform::RemoveFile(PathOf("f.bin"));
        if (partial > 0) {
            ASSERT_TRUE(testsupport::WriteFile(PathOf("f.bin"), source.substr(0, partial)));
        }
        doc.Change([&](TestDocument& t) {
            t.general.BlockSize = blockSize;
            t.http.KeepAlive = keepAlive;
        });

        std::string reply;
        if (framing == 0 && partial > 0) {
            reply = "HTTP/1.0 206 Partial Content\r\nContent-Length: " + std::to_string(size - partial) +
                    "\r\nContent-Range: bytes " + std::to_string(partial) + "-" + std::to_string(size - 1) +
                    "/" + std::to_string(size) + "\r\n\r\n" + source.substr(partial);
        } else if (framing == 0) {
            reply = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" + source;
        } else if (framing == 1) {
            reply = "HTTP/1.0 200 OK\r\n\r\n" + source;
        } else {
            reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(rng, source);
        }
        const std::int64_t piece = LogUniform(rng, 16 * 1024, 256 * 1024);  // the largest piece
        ScriptedServer server(Script()
                                  .Timeout(120000)  // the smallest blocks read slowly under a sanitizer
                                  .Expect("\r\n\r\n")
                                  .Send(reply)
                                  .RandomPieces(rng(), piece, pauseMs)
                                  .Close());
        CDownload d(server.Url("f.bin").c_str());
        if (partial > 0) Own(d, "f.bin");  // its partial file, as its queue knows it
        ASSERT_TRUE(d.Start());
        if (change != 0) {
            const std::int64_t at = std::uniform_int_distribution<std::int64_t>(partial, size)(rng);
            WaitFor([&] { return d.Record().GetLocalSize() >= at || !d.Record().IsActive(); });
            if (change == 1) {
                doc.Change([&](TestDocument& t) { t.general.BlockSize = newBlockSize; });
            } else {
                DownloadSettingsBlock own = d.Record().GetSettingsBlock();
                own.url.Advanced = 1;
                own.general.BlockSize = newBlockSize;
                d.Record().SetSettingsBlock(own);
            }
        }
        ASSERT_TRUE(WaitEnded(d)) << LogOf(d);
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_EQ(d.Record().GetLocalSize(), size);
        EXPECT_TRUE(Local() == source) << "the file differs from its source";
        if (HasFailure()) return;
    }
}

// FTP from a real server with random block sizes and lengths, in both data
// connection modes.
TEST_F(RandomBlocksTest, FtpFilesArriveExact) {
    const std::uint32_t seed = testsupport::TestSeed();
    SCOPED_TRACE(testsupport::SeedNote(seed));
    std::mt19937 rng(seed);
    testsupport::FtpServer server;
    std::vector<std::string> sources;
    for (int i = 0; i < 6; ++i) {
        sources.push_back(testsupport::RandomBytes(static_cast<std::size_t>(LogUniform(rng, 1, 900000)), rng()));
        server.PutFile("f" + std::to_string(i) + ".bin", sources.back());
    }
    ASSERT_TRUE(server.Start());
    for (int i = 0; i < 6; ++i) {
        const int blockSize = static_cast<int>(LogUniform(rng, 32, 650000));
        SCOPED_TRACE(::testing::Message() << "file " << i << ": " << sources[i].size() << " bytes, BlockSize "
                                          << blockSize);
        doc.Change([&](TestDocument& t) {
            t.general.BlockSize = blockSize;
            t.ftp.PasvMode = i % 2;
        });
        const std::string name = "f" + std::to_string(i) + ".bin";
        CDownload d(server.Url("/" + name).c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_EQ(d.Record().GetLocalSize(), static_cast<std::int64_t>(sources[i].size()));
        EXPECT_TRUE(testsupport::ReadFile(PathOf(name)) == sources[i]) << "the file differs from its source";
    }
}

// Cooperative mode: the scheduler's rule (at most five times the limit held,
// the limit added each period), here every 100 ms, meters a download of
// random blocks and pieces to its limit, and the file is exact.
TEST_F(RandomBlocksTest, CooperativeAllowanceKeepsTheRateWithinItsLimit) {
    const std::uint32_t seed = testsupport::TestSeed();
    SCOPED_TRACE(testsupport::SeedNote(seed));
    std::mt19937 rng(seed);
    constexpr std::int64_t kPerPeriod = 30000;  // 300000 B/s
    constexpr auto kPeriod = 100ms;
    const std::int64_t size = 450000;
    const int blockSize = static_cast<int>(LogUniform(rng, 32, 650000));
    SCOPED_TRACE("BlockSize " + std::to_string(blockSize));
    doc.general.BlockSize = blockSize;
    const std::string source = testsupport::RandomBytes(size, rng());
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" + source;
    ScriptedServer server(Script()
                              .Expect("\r\n\r\n")
                              .Send(reply)
                              .RandomPieces(rng(), 65536, 1)
                              .Close());
    SetTrafficAllowance(0);
    CDownload d(server.Url("f.bin").c_str());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(d.Start());
    std::atomic<bool> done{false};
    std::thread tick([&] {
        for (auto next = start + kPeriod; !done.load(); next += kPeriod) {
            std::this_thread::sleep_until(next);
            if (GetTrafficAllowance() > 5 * kPerPeriod) SetTrafficAllowance(5 * kPerPeriod);
            AddTrafficAllowance(kPerPeriod);
        }
    });
    const bool ended = WaitEnded(d);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done = true;
    tick.join();
    ASSERT_TRUE(ended) << LogOf(d);
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(Local() == source) << "the file differs from its source";
    // Nothing is allowed before the first period ends, so the whole file
    // needs size / kPerPeriod periods at the least; within 5%.
    EXPECT_LE(static_cast<double>(size) / seconds, 1.05 * kPerPeriod * 10) << seconds << " s";
}

// A download destroyed while its blocks stream in: the worker, cut loose,
// writes nothing more, so the file is a prefix of the source and its size is
// what the record counts.
TEST_F(RandomBlocksTest, ADownloadDestroyedUnderWayLeavesCountAndFileAlike) {
    const std::uint32_t seed = testsupport::TestSeed();
    SCOPED_TRACE(testsupport::SeedNote(seed));
    std::mt19937 rng(seed);
    const std::int64_t size = 4 << 20;
    const std::string source = testsupport::RandomBytes(static_cast<std::size_t>(size), 9);
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
    for (int trial = 0; trial < 6; ++trial) {
        const int blockSize = static_cast<int>(LogUniform(rng, 32, 65536));
        const std::int64_t at = std::uniform_int_distribution<std::int64_t>(0, size / 2)(rng);
        // Streamed in small pieces past the moment of the destruction, the
        // rest only after a pause that the destruction cuts short.
        const std::int64_t first = std::min<std::int64_t>(at + LogUniform(rng, 1, 1 << 20), size - 1);
        const std::int64_t piece = LogUniform(rng, 512, 65536);
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ": BlockSize " << blockSize << ", at " << at
                                          << ", pieces of " << piece);
        doc.general.BlockSize = blockSize;
        platform::RemoveFile(PathOf("f.bin"));
        ScriptedServer server(Script()
                                  .Expect("\r\n\r\n")
                                  .Send(head + source.substr(0, first))
                                  .Throttle(piece, 1)
                                  .Delay(5000)
                                  .Send(source.substr(first))
                                  .Close());
        std::shared_ptr<CDownloadRecord> record;
        {
            CDownload d(server.Url("f.bin").c_str());
            record = d.Record().shared_from_this();
            ASSERT_TRUE(d.Start());
            ASSERT_TRUE(WaitFor([&] { return d.Record().GetLocalSize() >= at; })) << LogOf(d);
        }  // the worker is cut loose, the file closed as incomplete
        // Once the worker let go, whatever it could still write is written.
        ASSERT_TRUE(WaitFor([&] { return record.use_count() == 1; }));
        const std::string file = Local();  // empty when none was left
        EXPECT_LT(static_cast<std::int64_t>(file.size()), size);
        EXPECT_EQ(record->GetLocalSize(), static_cast<std::int64_t>(file.size()));
        EXPECT_TRUE(source.compare(0, file.size(), file) == 0) << "the file is not a prefix of its source";
    }
}

}  // namespace
}  // namespace enginetest
