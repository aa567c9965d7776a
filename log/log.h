#pragma once
// Per-download logs: a bounded list of numbered, timed lines, each also traced.

#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log/trace.h"

// One line of a log; serial is the log's line counter when it was added (the
// first line of a log is 1).
struct CLogLine {
    std::time_t time = 0;
    std::string text;
    int kind = kindInfo;
    int serial = 0;
};

// "#" and three digits, from a generator that is safe to use from any thread.
std::string MakeLogTag();

class CLog {
public:
    // The trace level of a log's lines.
    static constexpr int kTraceLevel = 2;

    CLog();
    virtual ~CLog() = default;
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Cuts text at every CR and LF into lines, dropping empty ones; each line
    // gets the next serial, is stored (AddLine) and traced; then OnChange(0).
    // Every Add... comes here, so a log that forwards or gates overrides it.
    virtual void AddText(const std::string& text, int kind = kindError);
    void AddTextId(unsigned id, int kind = kindError);
    void AddFormat(const char* format, int kind, ...) __attribute__((format(printf, 2, 4)));
    // The format is the numbered text; arguments must match it.
    void AddFormatId(unsigned id, int kind, ...);

    virtual void OnChange(int what);
    virtual void Clear();
    virtual int GetCount();
    virtual void Lock();
    virtual void Unlock();
    virtual CLogLine* GetLine(int index);
    virtual void AddLine(const std::string& text, int kind);
    // The reason of the last failure in words, for the download's row: the
    // last error line unless a shorter reason was set after it. Only a
    // download's log keeps one.
    virtual std::string ErrorReason() { return {}; }
    virtual void SetErrorReason(const std::string&) {}

    // BasicLockable, so std::lock_guard<CLog> holds the log's lock.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

    const std::string& GetTag() const { return tag_; }
    int GetTraceLevel() const { return traceLevel_; }

protected:
    std::string tag_;
    int traceLevel_ = kTraceLevel;
    int lineCounter_ = 0;
};

// A log with a re-entrant lock. A change noted while the lock is held is
// reported (OnChange) by the outermost Unlock, after the lock is released, so
// a view is never notified by a thread that holds the line lock.
class CLockedLog : public CLog {
public:
    void Lock() override;
    void Unlock() override;

protected:
    // Caller holds the lock.
    void NoteTrimmedUnderLock() { trimPending_ = true; }

private:
    std::recursive_mutex mutex_;
    int depth_ = 0;             // owner's nesting; touched only with the lock held
    bool trimPending_ = false;  // a trim to report at the outermost Unlock
};

class CMemoryLog : public CLockedLog {
public:
    CMemoryLog();
    // A log made after it began: its first line is dated started.
    explicit CMemoryLog(std::time_t started);
    ~CMemoryLog() override;
    // Adds text as AddText does, its lines dated time rather than now: the
    // lines of a log that was made after they happened.
    void AddTextAt(std::time_t time, const std::string& text, int kind);
    void Clear() override;
    int GetCount() override;
    CLogLine* GetLine(int index) override;
    void AddLine(const std::string& text, int kind) override;
    // Keeps the newest n lines once the log holds more than n / 20 + n + 10
    // (n < 0 counts as 0).
    void SetMaxLines(int n);
    void Trim();
    int GetMaxLines();

private:
    std::vector<std::unique_ptr<CLogLine>> lines_;
    // Lock held: the date of the lines being added, when dating is set.
    bool dating_ = false;
    std::time_t dated_ = 0;
    int maxLines_ = 20;
    long long trimThreshold_ = 30;
};

class CDownloadLog;

// The view of a download log (the log window). Notified by posting to the UI
// thread, never by a call that waits for it.
class ILogView {
public:
    virtual ~ILogView() = default;
    // Called on the writer's thread; must only queue the notice. what: 0 lines
    // added, 1 lines trimmed.
    virtual void PostLogChanged(CDownloadLog* log, int what) = 0;
    // Called when the log unbinds this view (rebinding or destruction).
    virtual void LogUnbound(CDownloadLog* log) = 0;
};

class CDownloadLog : public CMemoryLog {
public:
    CDownloadLog() = default;
    explicit CDownloadLog(std::time_t started) : CMemoryLog(started) {}
    ~CDownloadLog() override;
    void OnChange(int what) override;
    // Binds view (nullptr unbinds); a view bound before is unbound first. Once
    // Bind returns, the old view gets no further notice.
    void Bind(ILogView* view);
    ILogView* GetView();
    void AddLine(const std::string& text, int kind) override;
    std::string ErrorReason() override { return LastError(); }
    void SetErrorReason(const std::string& reason) override;
    std::string LastError() const;
    void ClearLastError() { SetErrorReason({}); }

private:
    std::mutex viewMutex_;
    ILogView* view_ = nullptr;
    // Its own lock: the row reads it while a worker writes lines.
    mutable std::mutex reasonMutex_;
    std::string lastError_;
};
