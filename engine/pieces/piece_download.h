#pragma once
// A download fetched over several connections at once: the file is cut into
// pieces (engine/pieces/piece_plan.h), each connection asks for its piece's
// range and writes it at its place in the part file, and the worker's thread
// keeps the map, the row's progress and the attempt rules. Every connection
// drains the same traffic allowance. The final name gets the file only when
// every byte is on disk.

#include <cstdint>
#include <functional>
#include <string>

class CHttp;
class CWorker;

class CPieceDownload {
public:
    // OtherVersion: the server has another version now; the part file is
    // gone and the next attempt starts over.
    enum class Result { Ok, Stopped, Fatal, OtherVersion };
    // Sets up a new connection's request as the procedure's own: proxy,
    // trust, login, user agent, cookie.
    using Prepare = std::function<void(CHttp&)>;

    CPieceDownload(CWorker& run, std::string url, Prepare prepare);

    // first is the answer being read, a 206 of the whole file (total bytes,
    // of version validator) from byte 0 on; its body has not been read. The
    // record's open file is the final one, still empty. Ok: the final file
    // is whole and open, its length total; otherwise the part file and its
    // map stay for the next run, the reason logged.
    Result Run(CHttp& first, std::int64_t total, const std::string& validator, int connections,
               std::int64_t minPiece);

private:
    CWorker& run_;
    std::string url_;
    Prepare prepare_;
};
