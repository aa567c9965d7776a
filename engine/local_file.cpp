// The local file of a download: where it lives, opening for an attempt,
// appending, cutting to zero, and the close with rollback, date and the
// folder's description.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "engine/description_file_update.h"
#include "engine/download_document.h"
#include "engine/download_record.h"
#include "engine/rollback.h"
#include "engine/server_file_name.h"
#include "text/format.h"
#include "text/paths.h"
#include "platform/files.h"

namespace {

constexpr std::time_t kReopenInterval = 60;  // seconds of writing between two reopens
const char* const kDescriptionFile = "descript.ion";
const char* const kDefaultPageName = "index.html";

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

SystemTime UtcNow(std::time_t now) {
    std::tm tm{};
    gmtime_r(&now, &tm);
    return SystemTimeFromTm(tm);
}

// Stamps t (UTC fields) as the file's access and modification time.
void StampFileTime(int fd, const SystemTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    const std::time_t when = timegm(&tm);
    if (when == static_cast<std::time_t>(-1)) return;
    const timespec times[2] = {{when, 0}, {when, 0}};
    ::futimens(fd, times);
}

int OpenForAppend(const std::string& path) {
    // Writes always land at the end, so the position cannot drift from the
    // local size after a cut.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

std::int64_t FileLength(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

// Reads exactly n bytes at offset; false when fewer could be read.
bool ReadAt(int fd, std::int64_t offset, std::int64_t n, std::string& out) {
    out.resize(static_cast<std::size_t>(n));
    std::int64_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, out.data() + done, static_cast<std::size_t>(n - done), offset + done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += r;
    }
    return true;
}

}  // namespace

std::string CDownloadRecord::GetLocalFileName() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    url_.SaveAs = Trim(url_.SaveAs);
    if (!url_.SaveAs.empty()) {
        if (!url_.StoreIn.empty() && url_.StoreIn.back() != '/' && url_.StoreIn.back() != '\\')
            url_.StoreIn += "/";
        return url_.StoreIn + url_.SaveAs;
    }
    if (!serverName_.empty()) return url_.StoreIn + serverName_;
    const std::string name = parsed_.GetFileName();
    // A page address without a file name ("https://host/") still needs one.
    if (name.empty() && CUrl::IsHttpScheme(parsed_.scheme)) return url_.StoreIn + kDefaultPageName;
    return url_.StoreIn + name;
}

void CDownloadRecord::LogDefaultName() {
    bool byDefault;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        byDefault = Trim(url_.SaveAs).empty() && serverName_.empty() && parsed_.GetFileName().empty() &&
                    CUrl::IsHttpScheme(parsed_.scheme);
    }
    if (byDefault) LogFormatId(1675, kindInfo, kDefaultPageName);
}

int CDownloadRecord::AdoptServerFileName(const std::string& disposition) {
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
    LocalFileClose(false);  // the empty file goes
    {
        RecordWrite write(*this);
        if (!write.Allowed()) return 0;
        serverName_ = name;
    }
    LogFormatId(1674, kindInfo, name.c_str());
    struct stat st {};
    if (::stat(GetLocalFileName().c_str(), &st) == 0 && st.st_size > 0) return 1;
    return LocalFileOpen() ? 0 : -1;
}

int CDownloadRecord::OpenLocalPath(const std::string& path) {
    const int fd = OpenForAppend(path);
    if (fd < 0) return 0;
    fd_ = fd;
    openPath_ = path;
    return 1;
}

int CDownloadRecord::LocalFileOpen() {
    if (CallerKilled()) return 0;
    if (IsFileOpen()) LocalFileClose(false);
    const std::string path = GetLocalFileName();
    // Failures are left to the open below, which reports the real reason.
    const std::string folder = PathFolder(path);
    if (!folder.empty()) platform::CreateFolders(folder);
    const std::time_t now = Now();
    {
        RecordWrite write(*this);
        if (!write.Allowed()) return 0;
        fileTime_ = UtcNow(now);
        if (!OpenLocalPath(path)) return ReportError(0, "CreateFile");
        localSize_ = FileLength(fd_);
        lastActivity_ = now;
    }
    MarkTransferStart();
    lastReopen_ = now;
    return 1;
}

int CDownloadRecord::LocalFileTruncate() { return LocalFileCut(0); }

int CDownloadRecord::LocalFileCut(std::int64_t size) {
    const bool setTime = GetGeneral().SetTime != 0;
    {
        RecordWrite write(*this);
        if (!write.Allowed() || fd_ < 0) return 1;
        size = std::clamp<std::int64_t>(size, 0, localSize_.load());
        if (::ftruncate(fd_, size) != 0) ReportError(0, "LocalFileTruncate");
        if (setTime) StampFileTime(fd_, fileTime_);
        localSize_ = size;
        lastActivity_ = Now();
    }
    MarkTransferStart();
    lastReopen_ = Now();
    return 1;
}

int CDownloadRecord::LocalFileWrite(const char* data, int count, const GeneralSettings& general) {
    const bool setTime = general.SetTime != 0;
    {
        RecordWrite write(*this);
        if (!write.Allowed() || fd_ < 0 || count < 0) return 0;
        ssize_t written;
        do {
            written = ::write(fd_, data, static_cast<std::size_t>(count));
        } while (written < 0 && errno == EINTR);
        if (written < 0) return 0;
        const std::time_t now = Now();
        if (now - lastReopen_.load() > kReopenInterval) {
            ::close(fd_);
            fd_ = -1;
            if (!OpenLocalPath(openPath_)) return ReportError(0, "LocalFileWrite");
            lastReopen_ = now;
        }
        if (setTime) StampFileTime(fd_, fileTime_);
        if (written < count) return 0;
        localSize_ += written;
        lastActivity_ = now;
    }
    UpdateView(false);
    return 1;
}

int CDownloadRecord::LocalFileClose(bool complete) {
    if (CallerKilled()) return 1;
    const ProxySettings proxy = GetProxy();
    const bool setTime = GetGeneral().SetTime != 0;
    std::string path;
    std::int64_t size = 0;
    bool closed = false;
    {
        RecordWrite write(*this);
        if (!write.Allowed()) return 1;
        if (fd_ >= 0) {
            CloseFileLocked(complete, proxy, setTime);
            path = openPath_;
            size = localSize_.load();
            closed = true;
        }
        lastActivity_ = Now();
        lastReopen_ = Now();
    }
    if (!closed) return 1;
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

void CDownloadRecord::CloseFileLocked(bool complete, const ProxySettings& proxy, bool setTime) {
    const std::int64_t total = totalSize_.load();
    std::int64_t local = FileLength(fd_);
    localSize_ = local;
    const std::int64_t start = std::max<std::int64_t>(transferStartSize_.load(), 0);
    std::int64_t n = std::min<std::int64_t>(local - start, proxy.Rollback);
    const bool viaProxy = (parsed_.scheme == CUrl::kFtp && proxy.UseFtpProxy) ||
                          (parsed_.scheme == CUrl::kHttp && proxy.UseHttpProxy);
    // HTTPS through a proxy is a tunnel that the proxy cannot write into:
    // its bytes are the server's, so nothing is cut, as on a direct connection.
    if ((!complete || total == -1) && n > 0 && viaProxy) {
        if (proxy.SmartRollback || total == -1) {
            std::string tail;
            if (ReadAt(fd_, local - n, n, tail)) {
                const std::int64_t cut = SmartRollbackCut(tail, proxy.ProxyError);
                if (cut >= 0)
                    n = cut;
                else if (complete)
                    n = 0;  // a finished file of unknown length with no error page is kept whole
            } else if (complete) {
                n = 0;
            }
        }
        if (n > 0) {
            log_.AddFormatId(1047, kindInfo, static_cast<long long>(n));
            local -= n;
            localSize_ = local;
            if (::ftruncate(fd_, local) != 0) ReportError(0, "LocalFileClose");
        }
    }
    if (setTime) StampFileTime(fd_, fileTime_);
    ::close(fd_);
    fd_ = -1;
}

void CDownloadRecord::MarkTransferStart() {
    {
        RecordWrite write(*this);
        if (!write.Allowed()) return;
        transferStartSize_ = localSize_.load();
        const std::time_t now = Now();
        transferStartTime_ = now;
        lastActivity_ = now;
    }
    UpdateView(false);
}

void CDownloadRecord::LogSummary() {
    const std::time_t start = transferStartTime_.load();
    const std::time_t end = std::max(lastActivity_.load(), start);
    const std::int64_t duration = end - start;
    const std::int64_t bytes = localSize_.load() - transferStartSize_.load();
    const std::int64_t day = duration % 86400;
    const std::string hms = FormatText("%02lld:%02lld:%02lld", static_cast<long long>(day / 3600),
                                       static_cast<long long>(day / 60 % 60),
                                       static_cast<long long>(day % 60));
    LogFormatId(1027, kindInfo, hms.c_str(), static_cast<long long>(bytes),
                static_cast<long long>(bytes / (duration + 1)));
}
