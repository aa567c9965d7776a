#pragma once
// One connection's way to the bytes of a piece: an HTTP range request, an FTP
// REST and RETR. The piece download (engine/pieces/piece_download.h) keeps
// the plan, the part file and the attempt rules; a source only starts a
// transfer at an offset, hands out its bytes and ends it before its end.
// Each source is used by one thread at a time.

#include <cstdint>
#include <string>

class CPieceSource {
public:
    // Refused: the server has no room for one more connection (it said so
    // before any data). OtherVersion: the server has another version of the
    // file now (logged by the source).
    enum class Start { Ok, Refused, Failed, OtherVersion };

    virtual ~CPieceSource() = default;

    // A transfer from byte 0 on is open already (the download's first answer).
    virtual bool HoldsStart() const { return false; }
    // That transfer is not wanted (its bytes are on disk already).
    virtual void DropStart() {}
    // Starts the transfer of bytes [from, to) at from; why gets the reason
    // of a failure or a refusal, for the connection's log line.
    virtual Start Begin(std::int64_t from, std::int64_t to, std::string& why) = 0;
    // Up to want bytes of it; false when the transfer failed or ended before
    // the bytes asked for, why then says why.
    virtual bool Read(char* buffer, int want, int& got, std::string& why) = 0;
    // The transfer is not read on (its piece is done or taken over, or it
    // failed): whatever is left of it belongs to other pieces.
    virtual void End() = 0;
    // Bytes of its last transfer were bad: the next one goes elsewhere when
    // there is elsewhere to go (another mirror).
    virtual void Distrust() {}
};
