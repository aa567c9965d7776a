#pragma once
// The FTP download procedure of one worker run: attempts, login, the size and
// date from the listing, the restart from the local size, the data into the
// local file.

#include <string>
#include <vector>

#include "engine/ftp_steps.h"

class CFtpProcedure : private CFtpSteps {
public:
    explicit CFtpProcedure(CWorker& run);

    // Fetches the run's address; the outcome is the download's state.
    // True when a failed attempt goes on with the next mirror, now in url
    // (the worker takes it as a new address, its attempts counted on).
    bool DownloadFtp(std::string& url);

private:
    Outcome Attempt();
    // The data connection's bytes into the local file, to the end of the
    // data, and the transfer's reply.
    Outcome Receive(bool asciiMode);
    // Whether the file (none of it on disk yet) comes over several logins:
    // the server resumes, its size is known and room is there for pieces.
    bool PiecesWanted(const FtpSettings& ftp);
    // The file of total bytes over several logins (engine/pieces/).
    Outcome Pieces(std::int64_t total);

    std::string fileName_;
    std::string directory_;
    std::vector<char> buffer_;
    // Set when a transfer brought more bytes than announced: the server did not
    // send from the restart offset, so later attempts start from the beginning.
    bool restartIgnored_ = false;
};
