#include "log/log.h"

#include <cstdarg>
#include <random>

#include "text/format.h"
#include "text/tokens.h"
#include "platform/clock.h"
#include "resources/strings.h"

std::string MakeLogTag() {
    // One generator for the process, seeded once: seeding from the time on each
    // call gave every log made in the same second the same tag.
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> threeDigits(100, 999);
    int number;
    {
        std::lock_guard<std::mutex> lock(mutex);
        number = threeDigits(generator);
    }
    return "#" + std::to_string(number);
}

// ---- CLog ------------------------------------------------------------------

CLog::CLog() : tag_(MakeLogTag()) {}

void CLog::AddText(const std::string& text, int kind) {
    Lock();
    std::size_t position = 0;
    for (;;) {
        std::string line = NextToken(text, "\r\n", position);
        if (line.empty()) break;
        ++lineCounter_;
        AddLine(line, kind);
        Trace(traceLevel_, tag_, line, kind);
    }
    Unlock();
    OnChange(0);
}

void CLog::AddTextId(unsigned id, int kind) { AddText(LoadText(id), kind); }

void CLog::AddFormat(const char* format, int kind, ...) {
    std::va_list args;
    va_start(args, kind);
    std::string text = FormatTextV(format, args);
    va_end(args);
    AddText(text, kind);
}

void CLog::AddFormatId(unsigned id, int kind, ...) {
    std::string format = LoadText(id);
    std::va_list args;
    va_start(args, kind);
    std::string text = FormatTextV(format.c_str(), args);
    va_end(args);
    AddText(text, kind);
}

void CLog::OnChange(int) {}
void CLog::Clear() {}
int CLog::GetCount() { return 0; }
void CLog::Lock() {}
void CLog::Unlock() {}
CLogLine* CLog::GetLine(int) { return nullptr; }
void CLog::AddLine(const std::string&, int) {}

// ---- CLockedLog ------------------------------------------------------------

void CLockedLog::Lock() {
    mutex_.lock();
    ++depth_;
}

void CLockedLog::Unlock() {
    bool trimmed = false;
    if (--depth_ == 0) {
        trimmed = trimPending_;
        trimPending_ = false;
    }
    mutex_.unlock();
    if (trimmed) OnChange(1);
}

// ---- CMemoryLog ------------------------------------------------------------

namespace {

// The first line of every download log: "Log started (version)".
std::string LogStartedText() { return FormatText(LoadText(1500).c_str(), VersionText().c_str()); }

}  // namespace

CMemoryLog::CMemoryLog() {
    AddText(LogStartedText(), kindInfo);
}

CMemoryLog::CMemoryLog(std::time_t started) {
    AddTextAt(started, LogStartedText(), kindInfo);
}

void CMemoryLog::AddTextAt(std::time_t time, const std::string& text, int kind) {
    Lock();
    dating_ = true;
    dated_ = time;
    AddText(text, kind);
    dating_ = false;
    Unlock();
}

CMemoryLog::~CMemoryLog() = default;

void CMemoryLog::Clear() {
    Lock();
    lines_.clear();  // the line counter goes on, so serials keep rising
    Unlock();
}

int CMemoryLog::GetCount() {
    Lock();
    int count = static_cast<int>(lines_.size());
    Unlock();
    return count;
}

CLogLine* CMemoryLog::GetLine(int index) {
    Lock();
    CLogLine* line = (index >= 0 && static_cast<std::size_t>(index) < lines_.size())
                         ? lines_[static_cast<std::size_t>(index)].get()
                         : nullptr;
    Unlock();
    return line;
}

void CMemoryLog::AddLine(const std::string& text, int kind) {
    auto line = std::make_unique<CLogLine>();
    line->text = text;
    line->kind = kind;
    Lock();
    line->time = dating_ ? dated_ : platform::GetClock().Now();
    line->serial = lineCounter_;
    lines_.push_back(std::move(line));
    Unlock();
    Trim();
}

void CMemoryLog::SetMaxLines(int n) {
    if (n < 0) n = 0;
    Lock();
    maxLines_ = n;
    // In 64 bits: the largest maximum (INT_MAX) would overflow the threshold.
    trimThreshold_ = static_cast<long long>(n) / 20 + n + 10;
    Unlock();
    Trim();
}

int CMemoryLog::GetMaxLines() {
    Lock();
    int n = maxLines_;
    Unlock();
    return n;
}

void CMemoryLog::Trim() {
    Lock();
    // Trimmed once the log holds more than the threshold: with a maximum of 100
    // it keeps 100 to 115 lines and the 116th brings it back to 100.
    if (static_cast<long long>(lines_.size()) > trimThreshold_) {
        std::size_t keep = static_cast<std::size_t>(maxLines_);
        if (lines_.size() > keep) lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(keep));
        NoteTrimmedUnderLock();
    }
    Unlock();  // reports the trim once the outermost holder lets go
}

// ---- CDownloadLog ----------------------------------------------------------

CDownloadLog::~CDownloadLog() { Bind(nullptr); }

void CDownloadLog::OnChange(int what) {
    // Held while posting so that a view being unbound is not posted to after
    // Bind returns; posting only queues, so the hold is short.
    std::lock_guard<std::mutex> lock(viewMutex_);
    if (view_) view_->PostLogChanged(this, what);
}

void CDownloadLog::Bind(ILogView* view) {
    ILogView* old;
    {
        std::lock_guard<std::mutex> lock(viewMutex_);
        old = view_;
        view_ = view;
    }
    if (old && old != view) old->LogUnbound(this);
}

void CDownloadLog::AddLine(const std::string& text, int kind) {
    if (kind == kindError) SetErrorReason(text);
    CMemoryLog::AddLine(text, kind);
}

void CDownloadLog::SetErrorReason(const std::string& reason) {
    std::lock_guard<std::mutex> lock(reasonMutex_);
    lastError_ = reason;
}

std::string CDownloadLog::LastError() const {
    std::lock_guard<std::mutex> lock(reasonMutex_);
    return lastError_;
}

ILogView* CDownloadLog::GetView() {
    std::lock_guard<std::mutex> lock(viewMutex_);
    return view_;
}
