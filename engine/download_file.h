#pragma once
// The local file of one download and the rules it follows: which name it has
// (SaveAs, the server's name, the address, a free numbered variant), whose
// file it is (a download appends only to its own: one it wrote, as the queue
// records, or an existing file whose date is the server's Last-Modified), and
// its open, cut, write and close with rollback, date and the folder's
// description. The disk work is CLocalFile's, which it owns.
//
// It lives inside its CDownloadRecord and shares the record lock, which
// guards the names below and the record's counters that it moves. Failures
// are logged through the worker that asked (silent after its stop) or, on the
// user-interface thread, into the download's log.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "engine/download_file_name.h"
#include "engine/local_file.h"
#include "net/http_date.h"
#include "platform/made_on_first_use.h"

class CDownloadRecord;
class CHttpHeaders;
class CLog;
class CWorker;

class CDownloadFile : private CDownloadFileName {
public:
    explicit CDownloadFile(CDownloadRecord& record) : CDownloadFileName(record), fileTime_(UtcTimeOf({})) {}
    CDownloadFile(const CDownloadFile&) = delete;
    CDownloadFile& operator=(const CDownloadFile&) = delete;

    // ---- names
    // The path of the download's file: the open or own file when the rules
    // still name it (or a numbered variant of their name), else the rules'.
    std::string LocalFileName() const;
    // The name a row shows for the rules' name ruleName (record lock held).
    std::string ShownNameLocked(const std::string& ruleName) const;
    // The rules that name it (engine/download_file_name.h).
    CDownloadFileName& Names() { return *this; }
    const CDownloadFileName& Names() const { return *this; }
    // The name of a Content-Disposition answer, cleaned, becomes the local
    // file's unless SaveAs is set or the file under the current name holds
    // data: 0 go on with the answer, 1 repeat the request (a file of the new
    // name holds data to resume from), -1 the new file could not be opened.
    int AdoptServerFileName(const std::string& disposition, CWorker* by);

    // ---- whose file it is
    // The queue names relative (to the download folder) as the file of this
    // download's data; the file is measured at once.
    void SetOwnLocalFile(const std::string& relative);
    // The file of this download's data relative to the download folder, as
    // the queue keeps it; "" when there is none.
    std::string OwnLocalFileForQueue() const;
    // The answer to a request for the rest of an existing file that is not
    // known to be this download's (asked from RangeStart): a 206 of that
    // range dated as the file makes it this download's; any other answer with
    // data leaves it as it is and closes it (1: ask again, for a file of a
    // free name). 0 for every other case.
    int Settle(int status, const CHttpHeaders& headers, CWorker* by);
    // The first byte a request asks for: the local size, or the byte before
    // it for an existing file that the answer is to show as this download's.
    std::int64_t RangeStart() const;
    // The local size from the own file, when the rules name it; an empty one goes.
    void Measure();
    // Lets go of the claims on every path it holds (the row is gone).
    void ReleaseClaims();
    // The own file's path (record lock held); "" none.
    const std::string& OwnPathLocked() const { return ownFile_; }

    // ---- the open file
    int Open(CWorker* by);
    // Cuts the open file back to size bytes (not beyond its length) and starts
    // a new transfer count.
    int Cut(std::int64_t size, CWorker* by);
    // Appends count bytes, dated with general's SetTime (read once per block).
    int Write(const char* data, int count, bool stampTime, CWorker* by);
    int Close(bool complete, CWorker* by);
    // Writes out what was gathered (the session is about to wait).
    int Flush(CWorker* by);
    bool IsOpen() const;
    // ---- a file fetched in pieces (engine/download_pieces.cpp); see
    // CWorkerWrites::BeginPieces and EndPieces.
    std::string BeginPieces(CWorker* by);
    int EndPieces(std::int64_t total, CWorker* by);
    // The open file's path ("" none).
    std::string OpenPath() const;
    // The file's date: the server's (Last-Modified, the listing), else the
    // open's; -1 none. Kept as the moment, which is all a stamp takes of it.
    std::time_t FileTime() const;
    void SetFileTimeLocked(const SystemTime& t) { fileTime_ = UtcTimeOf(t); }
    // The next open starts the file over (it did not have its sum).
    void RefetchOnNextOpen() { refetch_ = true; }
    // Made before the worker exists, so the kill's close finds it.
    void Prepare() { File(); }

private:
    CLocalFile& File();
    // The path for the next open: the own file when the rules still name it
    // (or a free variant of their name), else a free name. unverified is set
    // for an existing file that may be this download's.
    std::string ChooseLocalPath(const std::string& rule, bool mayBeUnverified, bool& unverified, CWorker* by);
    // The open file becomes the file of this download's data.
    void TakeOpenFileAsOwn(CWorker* by);
    void LetGoOpenPath();
    // The time to stamp when SetTime is on (the server's, else the open's).
    bool StampTime(bool setTime, SystemTime& time) const;
    // 0, with the failure of the operation tag logged (errno).
    int ReportError(CWorker* by, const char* tag);

    // Its own lock; made on first use (or at Start) under the record lock.
    platform::MadeOnFirstUse<CLocalFile> file_;
    // Record lock: the file's date, the file that
    // holds this download's data (canonical path, claimed), the file of the
    // attempt (claimed while open), and files found not to be this
    // download's (a few, never tried again).
    std::time_t fileTime_;
    std::string ownFile_;
    std::string openPath_;
    std::vector<std::string> notOwn_;
    // The open file is ownFile_; it is an existing file that the server's
    // answer has yet to show as this download's (nothing is written to it).
    std::atomic<bool> openIsOwn_{false};
    std::atomic<bool> unverified_{false};
    // Set when the file did not have its sum: the next open starts it over.
    std::atomic<bool> refetch_{false};
    std::atomic<std::time_t> lastReopen_{0};
};
