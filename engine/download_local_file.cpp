// The local file operations of a download: where the file lives, opening for
// an attempt, appending, cutting to zero, and the close with rollback, date
// and the folder's description. The disk work is CLocalFile's.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "engine/description_file_update.h"
#include "text/text.h"
#include "engine/download_document.h"
#include "engine/download_record.h"
#include "engine/rollback.h"
#include "engine/server_file_name.h"
#include "engine/worker.h"
#include "text/format.h"
#include "text/paths.h"
#include "platform/files.h"

namespace {

constexpr std::time_t kReopenInterval = 60;  // seconds of writing between two reopens
const char* const kDescriptionFile = "descript.ion";
const char* const kDefaultPageName = "index.html";

SystemTime UtcNow(std::time_t now) {
    std::tm tm{};
    gmtime_r(&now, &tm);
    return SystemTimeFromTm(tm);
}

}  // namespace

std::string CDownloadRecord::GetLocalFileName() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    url_.SaveAs = std::string(Trim(url_.SaveAs));
    if (!url_.SaveAs.empty()) {
        if (!url_.StoreIn.empty() && url_.StoreIn.back() != '/' && url_.StoreIn.back() != '\\')
            url_.StoreIn += "/";
        return url_.StoreIn + url_.SaveAs;
    }
    if (!serverName_.empty()) return url_.StoreIn + serverName_;
    const CUrl parsed = ParsedLocked();
    const std::string name = parsed.GetFileName();
    // A page address without a file name ("https://host/") still needs one.
    if (name.empty() && CUrl::IsHttpScheme(parsed.scheme)) return url_.StoreIn + kDefaultPageName;
    return url_.StoreIn + name;
}

void CDownloadRecord::LogDefaultName(CLog& log) {
    bool byDefault;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        const CUrl parsed = ParsedLocked();
        byDefault = Trim(url_.SaveAs).empty() && serverName_.empty() && parsed.GetFileName().empty() &&
                    CUrl::IsHttpScheme(parsed.scheme);
    }
    if (byDefault) log.AddFormatId(1675, kindInfo, kDefaultPageName);
}

int CDownloadRecord::AdoptServerFileName(const std::string& disposition, CWorker* by) {
    const std::string name = CleanServerFileName(ContentDispositionFileName(disposition));
    if (name.empty()) return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!Trim(url_.SaveAs).empty() || name == serverName_) return 0;
    }
    // A partial file under the current name is resumed as it is: the server
    // may name it differently another time.
    const std::string current = GetLocalFileName();
    if (GetLocalSize() != 0 || current.substr(current.find_last_of('/') + 1) == name) return 0;
    LocalFileClose(false, by);  // the empty file goes
    {
        RecordWrite write(*this, by);
        if (!write.Allowed()) return 0;
        serverName_ = name;
        Log().AddFormatId(1674, kindInfo, name.c_str());
    }
    struct stat st {};
    if (::stat(GetLocalFileName().c_str(), &st) == 0 && st.st_size > 0) return 1;
    return LocalFileOpen(by) ? 0 : -1;
}

int CDownloadRecord::ReportError(CWorker* by, const char* tag) {
    const int error = errno;
    if (by) return by->ReportError(0, tag, error);
    LogOperationError(Log(), tag, error);
    return 0;
}

int CDownloadRecord::LocalFileOpen(CWorker* by) {
    if (by && by->Killed()) return 0;
    if (IsFileOpen()) LocalFileClose(false, by);
    const std::string path = GetLocalFileName();
    // Failures are left to the open below, which reports the real reason.
    const std::string folder = PathFolder(path);
    if (!folder.empty()) platform::CreateFolders(folder);
    const std::time_t now = Now();
    std::int64_t length = 0;
    if (!File().Open(path, length)) return ReportError(by, "CreateFile");
    {
        RecordWrite write(*this, by);
        if (!write.Allowed()) return 0;
        fileTime_ = UtcNow(now);
        localSize_ = length;
        lastActivity_ = now;
    }
    MarkTransferStart(by);
    lastReopen_ = now;
    return 1;
}

// The file's date when SetTime asks for it (the server's, else the open's).
bool CDownloadRecord::StampTime(const GeneralSettings& general, SystemTime& time) const {
    if (!general.SetTime) return false;
    time = GetFileTime();
    return true;
}

// The killed flag that the local file looks at under its own lock.
static const std::atomic<bool>* KilledFlagOf(const CWorker* by) { return by ? &by->KilledFlag() : nullptr; }

int CDownloadRecord::LocalFileCut(std::int64_t size, CWorker* by) {
    if ((by && by->Killed()) || !IsFileOpen()) return 1;
    SystemTime time;
    const bool stamp = StampTime(GetGeneral(), time);
    size = std::clamp<std::int64_t>(size, 0, localSize_.load());
    if (!File().Cut(size, stamp ? &time : nullptr, KilledFlagOf(by))) ReportError(by, "LocalFileTruncate");
    {
        RecordWrite write(*this, by);
        if (!write.Allowed()) return 1;
        localSize_ = size;
        lastActivity_ = Now();
    }
    MarkTransferStart(by);
    lastReopen_ = Now();
    return 1;
}

int CDownloadRecord::LocalFileWrite(const char* data, int count, const GeneralSettings& general,
                                    CWorker* by) {
    if ((by && by->Killed()) || count < 0) return 0;
    if (!File().Write(data, static_cast<std::size_t>(count), KilledFlagOf(by)))
        return 0;
    const std::time_t now = Now();
    if (now - lastReopen_.load() > kReopenInterval) {
        // The date is stamped here and at the close, not after every write.
        SystemTime time;
        const bool stamp = StampTime(general, time);
        if (!File().Reopen(stamp ? &time : nullptr, KilledFlagOf(by))) return ReportError(by, "LocalFileWrite");
        lastReopen_ = now;
    }
    {
        // The record lock alone, taken for every block: it orders the count
        // against a kill, which takes it after marking the worker, and
        // against the other writers of the size, which all hold it. No log
        // line goes with a block, so the log's lock is not needed.
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (by && by->Killed()) return 0;
        localSize_.store(localSize_.load(std::memory_order_relaxed) + count);
        if (lastActivity_.load(std::memory_order_relaxed) != now) lastActivity_.store(now);
    }
    UpdateView(false, by);
    return 1;
}

int CDownloadRecord::FlushLocalFile(CWorker* by) {
    if (by && by->Killed()) return 0;
    return File().Flush() ? 1 : 0;
}

int CDownloadRecord::LocalFileClose(bool complete, CWorker* by) {
    if (by && by->Killed()) return 1;
    const ProxySettings proxy = GetProxy();
    SystemTime time;
    const bool stamp = StampTime(GetGeneral(), time);
    const std::string path = File().Path();
    const std::int64_t total = totalSize_.load();
    const std::int64_t start = std::max<std::int64_t>(transferStartSize_.load(), 0);
    const int scheme = GetParsedUrl().scheme;
    // HTTPS through a proxy is a tunnel that the proxy cannot write into:
    // its bytes are the server's, so nothing is cut, as on a direct connection.
    const bool viaProxy = (scheme == CUrl::kFtp && proxy.UseFtpProxy) ||
                          (scheme == CUrl::kHttp && proxy.UseHttpProxy);
    std::int64_t cut = 0;
    auto rule = [&](std::int64_t local, const CLocalFile::TailReader& readTail) -> std::int64_t {
        std::int64_t n = std::min<std::int64_t>(local - start, proxy.Rollback);
        if (!((!complete || total == -1) && n > 0 && viaProxy)) return 0;
        if (proxy.SmartRollback || total == -1) {
            std::string tail;
            if (readTail(n, tail)) {
                const std::int64_t found = SmartRollbackCut(tail, proxy.ProxyError);
                if (found >= 0)
                    n = found;
                else if (complete)
                    n = 0;  // a finished file of unknown length with no error page is kept whole
            } else if (complete) {
                n = 0;
            }
        }
        return cut = std::max<std::int64_t>(n, 0);
    };
    bool cutFailed = false;
    const std::int64_t size = File().Close(rule, stamp ? &time : nullptr, cutFailed);
    {
        RecordWrite write(*this, by);
        if (!write.Allowed()) return 1;
        if (size >= 0) {
            if (cut > 0) Log().AddFormatId(1047, kindInfo, static_cast<long long>(cut));
            localSize_ = size;
        }
        lastActivity_ = Now();
        lastReopen_ = Now();
    }
    if (size < 0) return 1;
    if (cutFailed) ReportError(by, "LocalFileClose");
    if (size == 0) {
        platform::RemoveFile(path);
    } else if (ProgramWideProgram().UpdateDescription) {
        // Hidden and archive attributes do not exist here; only the
        // description is left to do after the close.
        const UrlSettings url = GetUrlSettings();
        UpdateDescriptionFile(path, url.Info + " [" + url.Url + "]", kDescriptionFile);
    }
    return 1;
}

void CDownloadRecord::MarkTransferStart(CWorker* by) {
    {
        RecordWrite write(*this, by);
        if (!write.Allowed()) return;
        transferStartSize_ = localSize_.load();
        const std::time_t now = Now();
        transferStartTime_ = now;
        lastActivity_ = now;
    }
    UpdateView(false, by);
}

void CDownloadRecord::LogSummary(CLog& log) {
    const std::time_t start = transferStartTime_.load();
    const std::time_t end = std::max(lastActivity_.load(), start);
    const std::int64_t duration = end - start;
    const std::int64_t bytes = localSize_.load() - transferStartSize_.load();
    const std::int64_t day = duration % 86400;
    const std::string hms = FormatText("%02lld:%02lld:%02lld", static_cast<long long>(day / 3600),
                                       static_cast<long long>(day / 60 % 60),
                                       static_cast<long long>(day % 60));
    log.AddFormatId(1027, kindInfo, hms.c_str(), static_cast<long long>(bytes),
                static_cast<long long>(bytes / (duration + 1)));
}
