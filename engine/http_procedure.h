#pragma once
// The HTTP download procedure of one worker run: attempts, the request with
// the resume range, the status rules, the body into the local file, and the
// login question. Also fetches FTP addresses through an HTTP proxy.

#include <cstdint>
#include <string>
#include <vector>

#include "net/http.h"
#include "net/http_headers.h"

class CDownloadRecord;
class CLog;
class CWorker;
class CWorkerWrites;

class CHttpProcedure {
public:
    // The run's record, stop event and gated log are the procedure's; its
    // connection is the record's current one for the life of the procedure.
    explicit CHttpProcedure(CWorker& run);
    ~CHttpProcedure();
    CHttpProcedure(const CHttpProcedure&) = delete;
    CHttpProcedure& operator=(const CHttpProcedure&) = delete;

    // Runs the attempts on url; restart is set to 1 when a redirect replaced
    // url (the worker then starts over with it), to kRestartMirror when a
    // failed attempt goes on with the next mirror (its attempts counted on),
    // else 0.
    static constexpr int kRestartMirror = 2;
    void DownloadHttp(int& restart, std::string& url);

private:
    // How one attempt (or the body it read) ended.
    enum class Outcome { NextAttempt, Retry, Stopped, Fatal, End };
    // The end of an answer that carried a Metalink: its files are added as
    // downloads, and its own file goes.
    void TakeMetalink();

    // The requests of one attempt (repeated for a cookie or a 416).
    Outcome Attempt(std::string& url, int& restart);
    // The answer's body into the local file; status is 200 or 206.
    // knownTotal: the full length as an earlier answer of this call gave it
    // (<= 0 unknown).
    Outcome Body(int status, std::int64_t knownTotal);
    // "Server answered 404 Not Found" into the log, "404 Not Found" the row's reason.
    void LogServerAnswer(int status);
    // The rest of a whole-file 206 over several connections (engine/pieces/).
    Outcome Pieces(std::int64_t total);
    // A new connection of the pieces asks as http_ does.
    void PrepareConnection(CHttp& http) const;
    // The local file is cut to nothing for a download from the first byte;
    // false (logged) when NoOverWrite forbids that.
    bool StartFromTheBeginning();
    // Asks the user for a login; 1 on OK with the new login stored.
    int AskLogin(const std::string& resource);
    // Sets the connection's proxy from the settings (or logs that none is used).
    void ChooseProxy(const std::string& url);

    CWorker& run_;
    const CDownloadRecord& record_;
    CWorkerWrites& writes_;
    CLog& log_;
    bool metalink_ = false;  // the answer being read is a Metalink
    CHttp http_;
    CHttpHeaders headers_;
    std::vector<char> buffer_;
    std::string cookie_;
    bool cookieFetched_ = false;  // the cookie text is filled at most once per call
    // Set once a 206 answer was not the range asked for: the server's ranges
    // cannot be trusted, so the rest of the call asks for the whole file.
    bool withoutRange_ = false;
    // Set for a whole answer (200) to a request whose If-Range named the
    // version of the local file: the server has another version now.
    bool otherVersion_ = false;
    // The address the current attempt asks (set by Attempt).
    std::string url_;
};
