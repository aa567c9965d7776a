#pragma once
// Per-download logs: a bounded list of numbered, timed lines, each also traced.

#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "log/trace.h"

struct CLogLine {
    std::time_t time = 0;
    std::string text;
    int kind = kindInfo;
    int serial = 0;
};

std::string MakeLogTag();

class CLog {
public:
    CLog();
    virtual ~CLog() = default;
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    void AddText(const std::string& text, int kind = kindError);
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

    const std::string& GetTag() const { return tag_; }
    int GetTraceLevel() const { return traceLevel_; }
    void SetTraceLevel(int level) { traceLevel_ = level; }

protected:
    std::string tag_;
    int traceLevel_ = 2;
    int lineCounter_ = 0;
};

// A log with a re-entrant lock.
class CLockedLog : public CLog {
public:
    void Lock() override { mutex_.lock(); }
    void Unlock() override { mutex_.unlock(); }
    std::recursive_mutex& Mutex() { return mutex_; }

private:
    std::recursive_mutex mutex_;
};

class CMemoryLog : public CLockedLog {
public:
    CMemoryLog();
    ~CMemoryLog() override;
    void Clear() override;
    int GetCount() override;
    CLogLine* GetLine(int index) override;
    void AddLine(const std::string& text, int kind) override;
    void SetMaxLines(int n);
    void Trim();

private:
    std::vector<CLogLine*> lines_;
    int maxLines_ = 20;
    int trimThreshold_ = 30;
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
    ~CDownloadLog() override;
    void OnChange(int what) override;
    // Binds view (nullptr unbinds); a view bound before is unbound first.
    void Bind(ILogView* view);
    ILogView* GetView();

private:
    std::mutex viewMutex_;
    ILogView* view_ = nullptr;
};
