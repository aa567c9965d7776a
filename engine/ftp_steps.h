#pragma once
// What the FTP download and the FTP expansion share: the control connection
// of the run (the record's current one while the procedure lives), the login
// to the address's server and the attempt loop.

#include <functional>
#include <string>

#include "net/ftp.h"
#include "net/url.h"

class CDownloadRecord;
class CLog;
class CWorker;
class CWorkerWrites;

class CFtpSteps {
public:
    CFtpSteps(const CFtpSteps&) = delete;
    CFtpSteps& operator=(const CFtpSteps&) = delete;

protected:
    enum class Outcome { Retry, Fatal, End };

    // The run's record, stop event and gated log are the procedure's.
    explicit CFtpSteps(CWorker& run);
    ~CFtpSteps();

    // Resets the connection to the effective settings (mode, anonymous
    // password, proxy) and logs in to the address's server.
    int Connect() { return Connect(ftp_); }
    // The same for another connection of the run (several at once).
    int Connect(CFtp& ftp);
    // The attempt loop: a Retry is followed by another attempt while the rules
    // allow it; a stop ends the procedure as stopped, a Fatal as an error.
    // With url, a Retry of a download with mirrors ends the loop with the
    // next mirror in url instead (true).
    bool RunAttempts(const std::function<Outcome()>& attempt, std::string* url = nullptr);

    CWorker& run_;
    const CDownloadRecord& record_;
    CWorkerWrites& writes_;
    CLog& log_;
    CFtp ftp_;
    const CUrl url_;  // the address parsed at the start
    std::string user_;
    std::string password_;
};
