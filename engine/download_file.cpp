// The local file of a download: where it lives, whose it is, opening for an
// attempt, appending, cutting, and the close with rollback, date and the
// folder's description.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "engine/description_file_update.h"
#include "text/text.h"
#include "engine/download_document.h"
#include "engine/download_local_file_names.h"
#include "engine/download_file.h"
#include "engine/download_record.h"
#include "engine/local_path_claims.h"
#include "engine/pieces/part_file.h"
#include "engine/rollback.h"
#include "engine/server_file_name.h"
#include "engine/worker.h"
#include "net/http_headers.h"
#include "settings/size_text.h"
#include "text/format.h"
#include "text/paths.h"
#include "platform/files.h"

namespace {

constexpr std::time_t kReopenInterval = 60;  // seconds of writing between two reopens
const char* const kDescriptionFile = "descript.ion";

// Free names tried after the rules' own, and files found not to be the
// download's that it remembers (each cost a request).
constexpr int kMaxNumberedName = 9999;
constexpr std::size_t kMaxNotOwn = 8;

std::string NameOf(const std::string& path) { return path.substr(PathFolder(path).size()); }

// path (canonical) is in folder (canonical, with its "/") under base's family.
bool InFamily(const std::string& path, const std::string& folder, const std::string& base) {
    return !path.empty() && PathFolder(path) == folder && IsNumberedFileNameOf(NameOf(path), base);
}

bool HasPartFile(const std::string& path) {
    struct stat st {};
    return ::lstat(CPartFile::DataPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsTime(const timespec& at, std::time_t when) { return at.tv_sec == when && at.tv_nsec == 0; }

// The file is dated t to the second, as this program stamps the files it
// writes: its modification time at each close, its access time (which
// writes leave alone) from the first byte on, so that a partial file left by
// a crash is known too. A change or a read by anyone else sets the time of
// that moment, in nanoseconds.
bool DatedAs(const std::string& path, const SystemTime& t) {
    const std::time_t when = UtcTimeOf(t);
    struct stat st {};
    return when != static_cast<std::time_t>(-1) && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           (IsTime(st.st_mtim, when) || IsTime(st.st_atim, when));
}

void StampAccessTime(const std::string& path, std::time_t when) {
    if (when == static_cast<std::time_t>(-1)) return;
    const timespec times[2] = {{when, 0}, {0, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

CLocalFile& CDownloadFile::File() {
    return file_.Make(r_.mutex_, [] { return new CLocalFile; });
}

bool CDownloadFile::IsOpen() const {
    const CLocalFile* file = file_.Get();
    return file && file->IsOpen();
}

std::string CDownloadFile::OpenPath() const {
    const CLocalFile* file = file_.Get();
    return file ? file->Path() : std::string();
}

std::time_t CDownloadFile::FileTime() const {
    std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
    return fileTime_;
}

void CDownloadFile::ReleaseClaims() {
    std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
    for (const std::string* path : {&ownFile_, &openPath_})
        if (!path->empty()) ReleaseLocalPath(r_.id_, *path);
}

std::string CDownloadFile::LocalFileName() const {
    std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
    const std::string rule = Names().RulePathLocked();
    if (ownFile_.empty() && openPath_.empty()) return rule;
    const std::string folder = PathFolder(CanonicalLocalPath(rule));
    const std::string base = NameOf(rule);
    if (InFamily(openPath_, folder, base)) return openPath_;
    if (InFamily(ownFile_, folder, base)) return ownFile_;
    return rule;
}

std::string CDownloadFile::ShownNameLocked(const std::string& ruleName) const {
    for (const std::string* path : {&openPath_, &ownFile_})
        if (!path->empty() && IsNumberedFileNameOf(NameOf(*path), ruleName)) return NameOf(*path);
    return ruleName;
}

int CDownloadFile::AdoptServerFileName(const std::string& disposition, CWorker* by) {
    const std::string name = CleanServerFileName(ContentDispositionFileName(disposition));
    if (name.empty()) return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
        if (!Trim(r_.url_.SaveAs).empty() || name == Names().ServerNameLocked()) return 0;
        // A partial file under the current name is resumed as it is: the
        // server may name it differently another time.
        if (r_.GetLocalSize() != 0 || NameOf(Names().RulePathLocked()) == name) return 0;
    }
    Close(false, by);  // the empty file goes
    {
        RecordWrite write(r_, by);
        if (!write.Allowed()) return 0;
        Names().SetServerNameLocked(name);
        r_.Log().AddFormatId(1674, kindInfo, name.c_str());
    }
    // The name's file, or a free one; its rest is asked for when it holds data.
    if (!Open(by)) return -1;
    return r_.GetLocalSize() > 0 ? 1 : 0;
}

std::string CDownloadFile::ChooseLocalPath(const std::string& rule, bool mayBeUnverified, bool& unverified,
                                             CWorker* by) {
    unverified = false;
    const std::string folder = PathFolder(CanonicalLocalPath(rule));
    const std::string base = NameOf(rule);
    std::string own;
    {
        std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
        own = ownFile_;
        mayBeUnverified = mayBeUnverified && notOwn_.size() < kMaxNotOwn;
    }
    struct stat st {};
    if (InFamily(own, folder, base)) {
        // Made again when it went; never through a link put in its place.
        const bool there = ::lstat(own.c_str(), &st) == 0;
        if ((!there || S_ISREG(st.st_mode)) && ClaimLocalPath(r_.id_, own)) return own;
    }
    for (int n = 0; n <= kMaxNumberedName; ++n) {
        if (by && by->Killed()) return {};
        const std::string path = folder + (n == 0 ? base : NumberedFileName(base, n));
        if (LocalPathTaken(r_.id_, path)) continue;
        if (::lstat(path.c_str(), &st) == 0) {
            bool notOwn = false;
            {
                std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
                notOwn = std::find(notOwn_.begin(), notOwn_.end(), path) != notOwn_.end();
            }
            // An empty file beside a part file is what a run fetching in
            // pieces left when it ended before its first answer.
            if (S_ISREG(st.st_mode) && st.st_size == 0 && !notOwn && HasPartFile(path) && ClaimLocalPath(r_.id_, path))
                return path;
            // Something there that may be a partial file of this address: the
            // server's answer decides before anything is written to it.
            if (!mayBeUnverified || notOwn || !S_ISREG(st.st_mode) || st.st_size == 0 || !ClaimLocalPath(r_.id_, path))
                continue;
            unverified = true;
            return path;
        }
        if (errno != ENOENT) return path;  // the open reports why
        if (!ClaimLocalPath(r_.id_, path)) continue;
        // Made here, so that no other program's file of that name is taken.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return path;
        ReleaseLocalPath(r_.id_, path);
    }
    return {};
}

void CDownloadFile::TakeOpenFileAsOwn(CWorker* by) {
    {
        RecordWrite write(r_, by);
        if (!write.Allowed() || openPath_.empty()) return;
        openIsOwn_ = true;
        StampAccessTime(openPath_, fileTime_);
        if (ownFile_ == openPath_) return;
        if (!ownFile_.empty()) ReleaseLocalPath(r_.id_, ownFile_);
        ownFile_ = openPath_;
    }
    // The queue records whose file it is.
    if (DocumentRef doc(*r_.engine_); doc) doc->SetModifiedFlag(1);
}

void CDownloadFile::LetGoOpenPath() {
    std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
    if (!openPath_.empty() && openPath_ != ownFile_) ReleaseLocalPath(r_.id_, openPath_);
    openPath_.clear();
    openIsOwn_ = false;
    unverified_ = false;
}

void CDownloadFile::SetOwnLocalFile(const std::string& relative) {
    // Inside the download folder only.
    if (relative.empty() || relative.front() == '/' || relative == ".." || relative.rfind("../", 0) == 0 ||
        relative.find("/../") != std::string::npos || relative.ends_with("/.."))
        return;
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
        std::string folder = r_.url_.StoreIn;
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += "/";
        path = CanonicalLocalPath(folder + relative);
    }
    // Another download of the queue may name the same file: the first keeps it.
    if (!ClaimLocalPath(r_.id_, path)) return;
    {
        std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
        if (!ownFile_.empty() && ownFile_ != path && ownFile_ != openPath_) ReleaseLocalPath(r_.id_, ownFile_);
        ownFile_ = path;
    }
    Measure();
    r_.UpdateView();
}

std::string CDownloadFile::OwnLocalFileForQueue() const {
    std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
    if (ownFile_.empty()) return {};
    const std::string folder = PathFolder(CanonicalLocalPath(r_.url_.StoreIn + "f"));
    if (ownFile_.size() <= folder.size() || ownFile_.compare(0, folder.size(), folder) != 0) return {};
    return ownFile_.substr(folder.size());
}

std::int64_t CDownloadFile::RangeStart() const {
    const std::int64_t local = r_.GetLocalSize();
    // A file whose owner the answer is to show asks its last byte again: the
    // answer then has data, dated, and a range, also when the file is whole.
    return unverified_.load() && local > 0 ? local - 1 : local;
}

void CDownloadFile::Measure() {
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
        const std::string rule = Names().RulePathLocked();
        if (InFamily(ownFile_, PathFolder(CanonicalLocalPath(rule)), NameOf(rule))) path = ownFile_;
    }
    std::int64_t size = 0;
    struct stat st {};
    if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) size = st.st_size;
    {
        RecordWrite write(r_);
        r_.localSize_ = size;
    }
    // An empty file of its own is not kept (a run that ended before its first byte).
    if (!path.empty() && size == 0 && S_ISREG(st.st_mode)) platform::RemoveFile(path);
}

int CDownloadFile::Settle(int status, const CHttpHeaders& headers, CWorker* by) {
    if (!unverified_.load()) return 0;
    const std::string path = File().Path();
    if (status == 206) {
        SystemTime modified;
        ContentRange range;
        const std::int64_t local = r_.GetLocalSize();
        if (headers.GetSystemTime("Last-Modified", modified) && DatedAs(path, modified) &&
            headers.GetContentRange(range) && range.first == local - 1) {
            {
                RecordWrite write(r_, by);
                if (!write.Allowed()) return 0;
                unverified_ = false;
                r_.Log().AddFormatId(1691, kindInfo, NameOf(path).c_str());
            }
            TakeOpenFileAsOwn(by);
            // The byte asked again comes anew, so the answer goes on at its place.
            Cut(local - 1, by);
            return 0;
        }
    } else if (status != 200 && status != 416) {
        return 0;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
        notOwn_.push_back(CanonicalLocalPath(path));
    }
    Close(false, by);
    return 1;
}

int CDownloadFile::ReportError(CWorker* by, const char* tag) {
    const int error = errno;
    if (by) return by->ReportError(0, tag, error);
    LogOperationError(r_.Log(), tag, error);
    return 0;
}

int CDownloadFile::Open(CWorker* by) {
    if (by && by->Killed()) return 0;
    if (IsOpen()) Close(false, by);
    std::string rule;
    std::string own;
    {
        std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
        Names().SettleLocked();
        rule = Names().RulePathLocked();
        own = ownFile_;
    }
    // Failures are left to the open below, which reports the real reason.
    const std::string folder = PathFolder(rule);
    if (!folder.empty()) platform::CreateFolders(folder);
    // Only an address of HTTP gives the date that shows a file as its own.
    bool unverified = false;
    const std::string path = ChooseLocalPath(rule, CUrl::IsHttpScheme(r_.GetParsedUrl().scheme), unverified, by);
    if (path.empty()) {
        errno = EEXIST;
        return ReportError(by, "CreateFile");
    }
    if (path != own && NameOf(path) != NameOf(rule)) {
        RecordWrite write(r_, by);
        if (write.Allowed()) r_.Log().AddFormatId(1690, kindInfo, NameOf(rule).c_str(), NameOf(path).c_str());
    }
    const std::time_t now = r_.Now();
    std::int64_t length = 0;
    if (!File().Open(path, length)) {
        const int error = errno;
        LetGoOpenPath();
        errno = error;
        return ReportError(by, "CreateFile");
    }
    {
        RecordWrite write(r_, by);
        if (!write.Allowed()) return 0;
        if (!openPath_.empty() && openPath_ != path && openPath_ != ownFile_) ReleaseLocalPath(r_.id_, openPath_);
        openPath_ = path;
        openIsOwn_ = path == ownFile_;
        unverified_ = unverified;
        fileTime_ = now;
        r_.localSize_ = length;
        r_.lastActivity_ = now;
    }
    r_.MarkTransferStart(by);
    lastReopen_ = now;
    // A file whose sum was not the one expected is fetched again.
    if (refetch_.exchange(false) && length > 0 && !unverified) {
        {
            RecordWrite write(r_, by);
            if (write.Allowed()) r_.Log().AddTextId(1020, kindInfo);
        }
        Cut(0, by);
    }
    return 1;
}

// The file's date when SetTime asks for it (the server's, else the open's).
bool CDownloadFile::StampTime(bool setTime, SystemTime& time) const {
    const std::time_t when = FileTime();
    if (!setTime || when == static_cast<std::time_t>(-1)) return false;
    std::tm tm{};
    gmtime_r(&when, &tm);
    time = SystemTimeFromTm(tm);
    return true;
}

// The killed flag that the local file looks at under its own lock.
static const std::atomic<bool>* KilledFlagOf(const CWorker* by) { return by ? &by->KilledFlag() : nullptr; }

int CDownloadFile::Cut(std::int64_t size, CWorker* by) {
    // A file not known to be this download's is never cut.
    if ((by && by->Killed()) || !IsOpen() || unverified_.load()) return 1;
    SystemTime time;
    const bool stamp = StampTime(r_.GetGeneral().SetTime, time);
    size = std::clamp<std::int64_t>(size, 0, r_.localSize_.load());
    if (!File().Cut(size, stamp ? &time : nullptr, KilledFlagOf(by))) ReportError(by, "LocalFileTruncate");
    {
        RecordWrite write(r_, by);
        if (!write.Allowed()) return 1;
        r_.localSize_ = size;
        r_.lastActivity_ = r_.Now();
    }
    r_.MarkTransferStart(by);
    lastReopen_ = r_.Now();
    return 1;
}

int CDownloadFile::Write(const char* data, int count, bool setTime, CWorker* by) {
    if ((by && by->Killed()) || count < 0) return 0;
    if (!openIsOwn_.load()) {
        if (unverified_.load()) return 0;
        TakeOpenFileAsOwn(by);
    }
    if (!File().Write(data, static_cast<std::size_t>(count), KilledFlagOf(by)))
        return 0;
    const std::time_t now = r_.Now();
    if (now - lastReopen_.load() > kReopenInterval) {
        // The date is stamped here and at the close, not after every write.
        SystemTime time;
        const bool stamp = StampTime(setTime, time);
        if (!File().Reopen(stamp ? &time : nullptr, KilledFlagOf(by))) return ReportError(by, "LocalFileWrite");
        lastReopen_ = now;
    }
    {
        // The record lock alone, taken for every block: it orders the count
        // against a kill, which takes it after marking the worker, and
        // against the other writers of the size, which all hold it. No log
        // line goes with a block, so the log's lock is not needed.
        std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
        if (by && by->Killed()) return 0;
        r_.localSize_.store(r_.localSize_.load(std::memory_order_relaxed) + count);
        if (r_.lastActivity_.load(std::memory_order_relaxed) != now) r_.lastActivity_.store(now);
    }
    r_.UpdateView(false, by);
    return 1;
}

int CDownloadFile::Flush(CWorker* by) {
    if (by && by->Killed()) return 0;
    return File().Flush() ? 1 : 0;
}

int CDownloadFile::Close(bool complete, CWorker* by) {
    if (by && by->Killed()) return 1;
    if (unverified_.load()) {
        // Not this download's file: closed as it was found.
        bool cutFailed = false;
        File().Close([](std::int64_t, const CLocalFile::TailReader&) -> std::int64_t { return 0; }, nullptr, cutFailed);
        {
            RecordWrite write(r_, by);
            if (!write.Allowed()) return 1;
            r_.localSize_ = 0;
            r_.lastActivity_ = r_.Now();
            lastReopen_ = r_.Now();
        }
        LetGoOpenPath();
        return 1;
    }
    const ProxySettings proxy = r_.GetProxy();
    SystemTime time;
    const bool stamp = StampTime(r_.GetGeneral().SetTime, time);
    const std::string path = File().Path();
    const std::int64_t total = r_.totalSize_.load();
    const std::int64_t start = std::max<std::int64_t>(r_.transferStartSize_.load(), 0);
    const int scheme = r_.GetParsedUrl().scheme;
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
        RecordWrite write(r_, by);
        if (!write.Allowed()) return 1;
        if (size >= 0) {
            if (cut > 0) r_.Log().AddFormatId(1047, kindInfo, static_cast<long long>(cut));
            r_.localSize_ = size;
        }
        r_.lastActivity_ = r_.Now();
        lastReopen_ = r_.Now();
    }
    if (size < 0) return 1;
    if (cutFailed) ReportError(by, "LocalFileClose");
    if (size == 0) {
        // The download's own file (or one it made for this attempt) that holds nothing.
        platform::RemoveFile(path);
        {
            std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
            if (ownFile_ == openPath_) ownFile_.clear();
        }
    } else if (ProgramWideProgram(*r_.engine_).UpdateDescription) {
        // Hidden and archive attributes do not exist here; only the
        // description is left to do after the close.
        const UrlSettings url = r_.GetUrlSettings();
        UpdateDescriptionFile(path, url.Info + " [" + url.Url + "]", kDescriptionFile);
    }
    LetGoOpenPath();
    return 1;
}
