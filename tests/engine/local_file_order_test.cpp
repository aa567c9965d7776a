// What the local file puts on disk: always a prefix of what was written, in
// order, whatever the sizes of the writes and the flushes, cuts and reopens
// between them; a write that fails is never lost nor its gap filled, and a
// download whose last bytes cannot reach the disk never ends Ok.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <random>

#include "engine/local_file.h"
#include "platform/files.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/ftp_scripts.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_seed.h"

namespace enginetest {
namespace {

using testsupport::ScriptedServer;

std::int64_t SizeOnDisk(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// What was written to a file, and a check that its disk holds a prefix of it.
// Each byte on disk is compared once, unless a cut takes it back.
class WrittenModel {
public:
    explicit WrittenModel(std::string path) : path_(std::move(path)) {}
    void Append(const char* data, std::size_t count) { written_.append(data, count); }
    void Cut(std::int64_t size) {
        written_.resize(static_cast<std::size_t>(size));
        checked_ = std::min(checked_, size);
    }
    std::int64_t Size() const { return static_cast<std::int64_t>(written_.size()); }

    // whole: all that was written must be on disk by now.
    testing::AssertionResult Check(bool whole) {
        const std::int64_t size = SizeOnDisk(path_);
        if (size < checked_ || size > Size() || (whole && size != Size()))
            return testing::AssertionFailure() << size << " bytes on disk, " << Size() << " written, "
                                               << checked_ << " seen before";
        const std::string tail = testsupport::ReadFileRange(path_, checked_, size - checked_);
        if (static_cast<std::int64_t>(tail.size()) != size - checked_)
            return testing::AssertionFailure() << "the file could not be read";
        const auto differ = std::mismatch(tail.begin(), tail.end(), written_.begin() + checked_);
        if (differ.first != tail.end())
            return testing::AssertionFailure() << "byte " << checked_ + (differ.first - tail.begin())
                                               << " on disk is not the one written there";
        checked_ = size;
        return testing::AssertionSuccess();
    }

private:
    std::string path_;
    std::string written_;
    std::int64_t checked_ = 0;
};

// The process's file-size limit for a scope: a write past it fails (EFBIG)
// after writing what fits, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        handler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = std::min(bytes, saved_.rlim_max);
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return ok_; }

private:
    rlimit saved_{};
    sighandler_t handler_ = SIG_DFL;
    bool ok_ = false;
};

class LocalFileOrderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(platform::CreateFolders(Folder()));
    }
};

// Random writes of 1 byte to 1 MiB (the sizes around the gathering's limits
// among them), with flushes, cuts, reopens and a close and open now and then;
// then mostly small writes, as BlockSize 1000 gives, which fill gathers for
// the writer thread while the next ones come.
TEST_F(LocalFileOrderTest, TheDiskAlwaysHoldsWhatWasWrittenInOrder) {
    constexpr std::size_t kMaxWrite = 1 << 20;
    constexpr std::int64_t kMaxFile = 8 << 20;
    const std::size_t edges[] = {1, 131071, 131072, 131073, 262143, 262144, 262145, kMaxWrite};
    const std::uint32_t seed = testsupport::TestSeed();
    SCOPED_TRACE(testsupport::SeedNote(seed));
    std::mt19937 random(seed);
    // Writes are slices of random bytes: a slice out of place shows.
    const std::string pool = testsupport::RandomBytes(4 * kMaxWrite, seed);
    struct Mode {
        std::size_t largest;
        int steps;
        unsigned writes;  // in a thousand steps
    };
    for (const Mode mode : {Mode{kMaxWrite, 400, 800}, Mode{4000, 40000, 999}}) {
        SCOPED_TRACE(::testing::Message() << "writes up to " << mode.largest);
        std::uniform_real_distribution<double> magnitude(0.0, std::log(static_cast<double>(mode.largest)));
        const std::string path = PathOf("model.bin");
        platform::RemoveFile(path);
        CLocalFile file;
        std::int64_t length = -1;
        ASSERT_TRUE(file.Open(path, length));
        ASSERT_EQ(length, 0);
        WrittenModel model(path);
        for (int step = 0; step < mode.steps; ++step) {
            const unsigned op = random() % 1000;
            if (op < mode.writes && model.Size() < kMaxFile) {
                std::size_t n = op < 80 && mode.largest == kMaxWrite ? edges[random() % std::size(edges)]
                                                                    : static_cast<std::size_t>(std::exp(magnitude(random)));
                n = std::clamp<std::size_t>(n, 1, mode.largest);
                const char* data = pool.data() + random() % (pool.size() - n);
                ASSERT_TRUE(file.Write(data, n, nullptr)) << "step " << step;
                model.Append(data, n);
                ASSERT_TRUE(model.Check(false)) << "step " << step << ": a write of " << n;
                continue;
            }
            // The rest of the steps, alike: a flush, a cut (always when the file is full), a reopen, a close.
            const unsigned other = model.Size() >= kMaxFile ? 1 : op % 4;
            if (other == 0) {
                ASSERT_TRUE(file.Flush());
                ASSERT_TRUE(model.Check(true)) << "step " << step << ": a flush";
            } else if (other == 1) {
                const std::int64_t size = static_cast<std::int64_t>(random() % (model.Size() + 1));
                ASSERT_TRUE(file.Cut(size, nullptr, nullptr));
                model.Cut(size);
                ASSERT_TRUE(model.Check(true)) << "step " << step << ": a cut to " << size;
            } else if (other == 2) {
                ASSERT_TRUE(file.Reopen(nullptr, nullptr));
                ASSERT_TRUE(model.Check(true)) << "step " << step << ": a reopen";
            } else {
                bool cutFailed = true;
                ASSERT_EQ(file.Close({}, nullptr, cutFailed), model.Size()) << "step " << step;
                EXPECT_FALSE(cutFailed);
                ASSERT_TRUE(model.Check(true)) << "step " << step << ": a close";
                ASSERT_TRUE(file.Open(path, length));
                ASSERT_EQ(length, model.Size());
            }
        }
        bool cutFailed = true;
        ASSERT_EQ(file.Close({}, nullptr, cutFailed), model.Size());
        ASSERT_TRUE(model.Check(true)) << "the last close";
    }
}

TEST_F(LocalFileOrderTest, AFailedWriteIsNeverLostNorItsGapFilled) {
    const std::string pool = testsupport::RandomBytes(600000, 3);
    const std::string path = PathOf("full.bin");
    CLocalFile file;
    std::int64_t length = -1;
    ASSERT_TRUE(file.Open(path, length));
    {
        FileSizeLimit limit(300000);
        ASSERT_TRUE(limit.Ok());
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(file.Write(pool.data() + i * 1000, 1000, nullptr));
        // A large block past the limit: the gathered bytes go first, then what fits of it.
        EXPECT_FALSE(file.Write(pool.data() + 100000, 250000, nullptr));
        // Nothing after the gap is taken, small or large.
        EXPECT_FALSE(file.Write(pool.data() + 350000, 10, nullptr));
        EXPECT_FALSE(file.Write(pool.data() + 350000, 200000, nullptr));
        EXPECT_FALSE(file.Flush());
    }
    EXPECT_TRUE(testsupport::ReadFile(path) == pool.substr(0, 300000));
    // A cut past the end would fill the gap with zeros: refused.
    EXPECT_FALSE(file.Cut(320000, nullptr, nullptr));
    EXPECT_FALSE(file.Write(pool.data() + 350000, 10, nullptr));
    EXPECT_EQ(SizeOnDisk(path), 300000);
    // A cut within the file makes it whole again: writing goes on from there.
    ASSERT_TRUE(file.Cut(150000, nullptr, nullptr));
    ASSERT_TRUE(file.Write(pool.data() + 150000, 5000, nullptr));
    ASSERT_TRUE(file.Flush());
    EXPECT_TRUE(testsupport::ReadFile(path) == pool.substr(0, 155000));
    {
        // Gathered bytes that do not fit: the flush says so, and every write after it.
        FileSizeLimit limit(160000);
        ASSERT_TRUE(limit.Ok());
        ASSERT_TRUE(file.Write(pool.data() + 155000, 10000, nullptr));
        EXPECT_FALSE(file.Flush());
        EXPECT_FALSE(file.Write(pool.data() + 165000, 10, nullptr));
    }
    bool cutFailed = true;
    EXPECT_EQ(file.Close({}, nullptr, cutFailed), 160000);
    EXPECT_TRUE(testsupport::ReadFile(path) == pool.substr(0, 160000));
}

// Small blocks past a limit: the gathers that fail are the writer thread's,
// and the failure with its reason comes at a later write or the flush.
TEST_F(LocalFileOrderTest, TheWriterThreadsFailureIsTheNextWritesOrTheFlushs) {
    const std::string pool = testsupport::RandomBytes(3 << 20, 4);
    const std::string path = PathOf("threaded.bin");
    for (const rlim_t at : {rlim_t{300000}, rlim_t{1000000}, rlim_t{2 << 20}}) {
        SCOPED_TRACE(::testing::Message() << "limit " << at);
        platform::RemoveFile(path);
        CLocalFile file;
        std::int64_t length = -1;
        ASSERT_TRUE(file.Open(path, length));
        bool refused = false;
        int error = 0;
        {
            FileSizeLimit limit(at);
            ASSERT_TRUE(limit.Ok());
            for (std::size_t i = 0; !refused && i + 1000 <= pool.size(); i += 1000) {
                errno = 0;
                refused = !file.Write(pool.data() + i, 1000, nullptr);
            }
            if (!refused) refused = !file.Flush();
            error = errno;
        }
        EXPECT_TRUE(refused);
        EXPECT_EQ(error, EFBIG);
        EXPECT_FALSE(file.Write(pool.data(), 10, nullptr));
        EXPECT_FALSE(file.Flush());
        // Only the bytes that fit, in order; none of the later gathers.
        EXPECT_TRUE(testsupport::ReadFile(path) == pool.substr(0, at));
        ASSERT_TRUE(file.Cut(1000, nullptr, nullptr));
        ASSERT_TRUE(file.Write(pool.data() + 1000, 300000, nullptr));
        bool cutFailed = true;
        EXPECT_EQ(file.Close({}, nullptr, cutFailed), 301000);
        EXPECT_TRUE(testsupport::ReadFile(path) == pool.substr(0, 301000));
    }
}

// After a kill no write is taken; what was taken before still reaches the
// disk, in order, at the kill's close.
TEST_F(LocalFileOrderTest, AKilledWriteIsRefusedAndTheCloseKeepsWhatCameBefore) {
    const std::string pool = testsupport::RandomBytes(3 << 20, 6);
    const std::string path = PathOf("killed.bin");
    CLocalFile file;
    std::int64_t length = -1;
    ASSERT_TRUE(file.Open(path, length));
    std::atomic<bool> killed{false};
    std::size_t written = 0;
    for (; written < (2 << 20) + 12345; written += 1000) ASSERT_TRUE(file.Write(pool.data() + written, 1000, &killed));
    killed = true;
    EXPECT_FALSE(file.Write(pool.data() + written, 1000, &killed));
    EXPECT_FALSE(file.Reopen(nullptr, &killed));
    EXPECT_FALSE(file.Cut(0, nullptr, &killed));
    bool cutFailed = true;
    EXPECT_EQ(file.Close({}, nullptr, cutFailed), static_cast<std::int64_t>(written));
    EXPECT_TRUE(testsupport::ReadFile(path) == pool.substr(0, written));
}

// The whole body came in small blocks, still gathered when the disk refuses
// them: the download fails instead of ending Ok with a short file.
TEST_F(LocalFileOrderTest, GatheredBytesThatCannotReachTheDiskNeverEndOk) {
    doc.general.TryCount = 1;
    doc.general.BlockSize = 1000;
    doc.ftp.PasvMode = 1;
    const std::string body = testsupport::RandomBytes(20000, 5);
    for (const bool ftp : {false, true}) {
        SCOPED_TRACE(ftp ? "FTP" : "HTTP");
        Script s;
        if (ftp) {
            Listing(ProbeRest(Login(s)), ListLine(20000));
            Retr(s, "", "", "150 go\r\n").OnData().Send(body).Close().OnControl().Send("226 ok\r\n");
            s.ExpectLine("QUIT");
        } else {
            s.Expect("\r\n\r\n").Send("HTTP/1.0 200 OK\r\nContent-Length: 20000\r\n\r\n" + body).Close();
        }
        ScriptedServer server(s);
        CDownload d((std::string(ftp ? "ftp://" : "http://") + server.HostPort() + "/f.bin").c_str());
        {
            FileSizeLimit limit(10000);
            ASSERT_TRUE(limit.Ok());
            ASSERT_TRUE(RunToEnd(d));
        }
        EXPECT_EQ(d.GetState(), kStateError) << LogOf(d);
        EXPECT_NE(LastError(d).find("\"LocalFileWrite\""), std::string::npos) << LogOf(d);
        ::unlink(PathOf("f.bin").c_str());
    }
}

}  // namespace
}  // namespace enginetest
