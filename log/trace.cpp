#include "log/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "text/format.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/user_dirs.h"

namespace {

constexpr int kMaxLevel = 30;
constexpr const char* kDebugSection = "Debug";

// Read on every call without a lock: a level that is off costs one load.
std::array<std::atomic<int>, kMaxLevel + 1> g_levels{};
std::atomic<bool> g_hasFile{false};
std::atomic<int> g_markInterval{0};

// The trace lock: serialises appends and guards the file name.
std::mutex g_traceLock;
std::string g_fileName;

struct MarkThread {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
    std::time_t lastMark = -1;  // second of the last mark, so a second is marked once
};
MarkThread g_mark;

// Lines go to the file from a thread of their own, so that a caller holding
// a record or log lock never waits for the disk. The queue is bounded: past
// kMaxQueued bytes lines are dropped, and the file says how many.
class TraceWriter {
public:
    void Start() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) return;
        stop_ = false;
        running_ = true;
        thread_ = std::thread([this] { Loop(); });
    }

    // Writes what is queued, then ends the thread.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!running_) return;
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        queue_.clear();
        queuedBytes_ = 0;
        dropped_ = 0;
        written_ = queued_;
    }

    void Append(std::string line) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!running_ || stop_) return;
            if (queuedBytes_ + line.size() > kMaxQueued) {
                ++dropped_;
                return;
            }
            queuedBytes_ += line.size();
            queue_.push_back(std::move(line));
            ++queued_;
        }
        wake_.notify_one();
    }

    // Returns once every line queued before the call is in the file.
    void Flush() {
        std::unique_lock<std::mutex> lock(mutex_);
        const std::uint64_t target = queued_;
        drained_.wait(lock, [&] { return written_ >= target || !running_; });
    }

private:
    static constexpr std::size_t kMaxQueued = 4 << 20;

    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty() || dropped_ > 0; });
            if (queue_.empty() && dropped_ == 0 && stop_) return;
            std::vector<std::string> batch;
            batch.swap(queue_);
            const std::uint64_t dropped = dropped_;
            const std::uint64_t upTo = queued_;
            queuedBytes_ = 0;
            dropped_ = 0;
            lock.unlock();
            WriteBatch(batch, dropped);
            lock.lock();
            written_ = upTo;
            drained_.notify_all();
        }
    }

    static void WriteBatch(const std::vector<std::string>& batch, std::uint64_t dropped) {
        std::string text;
        std::size_t size = 0;
        for (const auto& line : batch) size += line.size();
        text.reserve(size + 64);
        for (const auto& line : batch) text += line;
        if (dropped > 0) text += "*|" + std::to_string(dropped) + " trace lines dropped\r\n";
        const std::string name = TraceFileName();
        if (name.empty()) return;
        // Opened per batch, so a file removed meanwhile is made again.
        // Private: download lines may carry addresses with logins.
        int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        platform::WriteAll(fd, text.data(), text.size());
        ::close(fd);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::vector<std::string> queue_;
    std::size_t queuedBytes_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t queued_ = 0;
    std::uint64_t written_ = 0;
    bool stop_ = false;
    bool running_ = false;
    std::thread thread_;  // started and joined only by Start and Stop
};
TraceWriter g_writer;

const char* KindMarker(int kind, char (&own)[16]) {
    switch (kind) {
    case kindError: return "!E";
    case kindInfo: return "  ";
    case kindStatus: return "ST";
    case kindOut: return "OU";
    case kindIn: return "IN";
    case kindEnter: return "->";
    case kindLeave: return "<-";
    default:
        std::snprintf(own, sizeof own, "%2d", kind);
        return own;
    }
}


}  // namespace

void TraceMarkStep() {
    int interval = g_markInterval.load();
    if (interval <= 0 || !g_hasFile.load()) return;
    std::time_t now = platform::GetClock().Now();
    std::tm local{};
    if (!localtime_r(&now, &local)) return;
    int secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    if (secondOfDay % interval != 0) return;
    {
        std::lock_guard<std::mutex> lock(g_mark.mutex);
        if (g_mark.lastMark == now) return;
        g_mark.lastMark = now;
    }
    TraceAppendLine(FormatLocalTime("*|%H:%M:%S", now));
}

namespace {

void MarkLoop() {
    using namespace std::chrono;
    std::unique_lock<std::mutex> lock(g_mark.mutex);
    for (;;) {
        // Wake just after the next whole second, so the one-second steps do not
        // drift past a second and skip its mark.
        auto now = system_clock::now();
        auto next = time_point_cast<seconds>(now) + seconds(1) + milliseconds(20);
        if (g_mark.wake.wait_until(lock, next, [] { return g_mark.stop; })) return;
        lock.unlock();
        TraceMarkStep();
        lock.lock();
        if (g_mark.stop) return;
    }
}

void StopMarkThread() {
    {
        std::lock_guard<std::mutex> lock(g_mark.mutex);
        g_mark.stop = true;
    }
    g_mark.wake.notify_all();
    if (g_mark.thread.joinable()) g_mark.thread.join();
    std::lock_guard<std::mutex> lock(g_mark.mutex);
    g_mark.stop = false;
    g_mark.lastMark = -1;
}

}  // namespace

void TraceInit() {
    StopMarkThread();
    g_writer.Flush();  // what was queued goes to the file it was meant for
    for (auto& level : g_levels) level.store(0);
    for (int n = 1; n <= kMaxLevel; ++n)
        g_levels[n].store(platform::GetProfileInt(kDebugSection, FormatText("Level %2d", n), 0));

    std::string fileName = platform::GetProfileString(kDebugSection, "LogFileName", "");
    int interval = platform::GetProfileInt(kDebugSection, "MarkInterval", 600);
    // The program's folder is not the user's to write on Linux: the default
    // trace file lives in the per-user data folder.
    if (fileName.empty()) fileName = platform::DataDir() + "/Halvo.log";
    {
        std::lock_guard<std::mutex> lock(g_traceLock);
        g_fileName = fileName;
        g_hasFile.store(true);
    }
    g_markInterval.store(interval);
    g_writer.Start();

    platform::SetNoticeHandler([](const std::string& text) { Trace(1, "****", text, kindError); });
    g_mark.thread = std::thread(MarkLoop);
}

void TraceShutdown() {
    StopMarkThread();
    platform::SetNoticeHandler({});
    for (auto& level : g_levels) level.store(0);
    g_markInterval.store(0);
    g_writer.Stop();
    std::lock_guard<std::mutex> lock(g_traceLock);
    g_hasFile.store(false);
    g_fileName.clear();
}

bool TraceLevelOn(int level) {
    return level >= 1 && level <= kMaxLevel && g_levels[level].load(std::memory_order_relaxed) != 0;
}

std::string TraceFileName() {
    std::lock_guard<std::mutex> lock(g_traceLock);
    return g_fileName;
}

void Trace(int level, const std::string& tag, const std::string& text, int kind) {
    if (!TraceLevelOn(level) || !g_hasFile.load()) return;
    char own[16];
    std::string line = std::to_string(level);
    line += '|';
    line += FormatLocalTime("%H:%M:%S", platform::GetClock().Now());
    line += '|';
    line += tag;
    line += '|';
    line += KindMarker(kind, own);
    line += '|';
    line += text;
    TraceAppendLine(line);
}

void TraceFormat(int level, const std::string& tag, const char* format, int kind, ...) {
    if (!TraceLevelOn(level) || !g_hasFile.load()) return;
    std::va_list args;
    va_start(args, kind);
    std::string text = FormatTextV(format, args);
    va_end(args);
    Trace(level, tag, text, kind);
}

void TraceAppendLine(const std::string& line) {
    if (!g_hasFile.load()) return;
    std::string whole = line + "\r\n";
    g_writer.Append(std::move(whole));
}

void TraceFlush() { g_writer.Flush(); }
