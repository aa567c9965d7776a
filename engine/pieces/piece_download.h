#pragma once
// A download fetched over several connections at once: the file is cut into
// pieces (engine/pieces/piece_plan.h), each connection fetches its piece
// through a source of its own (engine/pieces/piece_source.h: HTTP ranges,
// FTP logins) and writes it at its place in the part file, and the worker's
// thread keeps the map, the row's progress and the attempt rules. Every
// connection drains the same traffic allowance. The final name gets the file
// only when every byte is on disk.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/pieces/ftp_piece_source.h"
#include "engine/pieces/http_piece_source.h"
#include "settings/general_settings.h"

class CFtp;
class CHttp;
class CWorker;
namespace platform {
class Event;
}

class CPieceDownload {
public:
    // OtherVersion: the server has another version now; the part file is
    // gone and the next attempt starts over.
    enum class Result { Ok, Stopped, Fatal, OtherVersion };
    using Prepare = CHttpPieceSource::Prepare;
    // Connection conn's source; stop ends its waits. For conn 0 only, a
    // source may hold a transfer from byte 0 open already.
    using MakeSource = std::function<std::unique_ptr<CPieceSource>(int conn, platform::Event& stop)>;

    // The smallest piece a file is cut into (a stored value below the
    // settings range would cut a file into countless pieces).
    static std::int64_t SmallestPiece(const GeneralSettings& general) {
        return std::max<std::int64_t>(general.MinPieceSize, GeneralSettings::kMinMinPieceSize);
    }

    // url is the address fetched, as the log names it; prepare sets up the
    // connections of an HTTP download.
    CPieceDownload(CWorker& run, std::string url, Prepare prepare = {});

    // first is the answer being read, a 206 of the whole file (total bytes,
    // of version validator) from byte 0 on; its body has not been read.
    // The other connections ask the download's mirrors, set up by prepare.
    // The record's open file is the final one, still empty. Ok: the final
    // file is whole and open, its length total; otherwise the part file and
    // its map stay for the next run, the reason logged.
    Result Run(CHttp& first, std::int64_t total, const std::string& validator, int connections,
               std::int64_t minPiece);
    // The same over FTP: first is the run's control connection, logged in
    // and in the file's directory; the other connections log in by login.
    Result RunFtp(CFtp& first, std::int64_t total, int connections, std::int64_t minPiece,
                  CFtpPieceSource::Login login, const std::string& fileName);
    // The same with sources of the caller's.
    Result Run(std::int64_t total, const std::string& validator, int connections, std::int64_t minPiece,
               const MakeSource& make);

private:
    CWorker& run_;
    std::string url_;
    Prepare prepare_;
};
