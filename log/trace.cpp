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

    platform::SetNoticeHandler([](const std::string& text) { Trace(1, "****", text, kindError); });
    g_mark.thread = std::thread(MarkLoop);
}

void TraceShutdown() {
    StopMarkThread();
    platform::SetNoticeHandler({});
    for (auto& level : g_levels) level.store(0);
    g_markInterval.store(0);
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
    std::lock_guard<std::mutex> lock(g_traceLock);
    if (g_fileName.empty()) return;
    // Opened and closed for every line, so the file is complete even when the
    // program is killed. Private: download lines may carry addresses with logins.
    int fd = ::open(g_fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    platform::WriteAll(fd, whole.data(), whole.size());
    ::close(fd);
}
