#pragma once
// One connection's conversation as data, built by a fluent API, e.g.
//   Script().Expect("\r\n\r\n").Send("HTTP/1.0 200 OK\r\n\r\nhello").SplitAt({5, 9}).Close();
// Steps run in order on the control connection, or on the data connection
// after OnData() (FTP: announced by Pasv(), or connected back after ExpectPort()).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// What a Do() step may use: reads and sends on the step's channel.
class ScriptIo {
public:
    virtual ~ScriptIo() = default;
    virtual bool Send(std::string_view bytes) = 0;
    // Reads up to and including the terminator; false on time-out or close.
    virtual bool ReadUntil(std::string_view terminator, std::string* out) = 0;
    virtual bool ReadBytes(std::int64_t count, std::string* out) = 0;
    // Records a script error (shown by ScriptedServer::Errors()).
    virtual void Fail(const std::string& message) = 0;
    virtual int ConnectionIndex() const = 0;
};

enum class Channel { Control, Data };

struct Step {
    enum class Kind {
        Send, SendFile, SendUrgent, Delay, Expect, ExpectBytes, ExpectLine, WaitClientClose,
        Close, Reset, Pasv, ExpectPort, AcceptData, Do
    };
    Kind kind = Kind::Send;
    Channel channel = Channel::Control;
    std::string text;    // bytes to send, terminator, line prefix, announced PASV host
    std::string format;  // PASV reply with "%s" for "h1,h2,h3,h4,p1,p2"
    std::string path;    // SendFile
    std::int64_t offset = 0;
    std::int64_t count = -1;  // SendFile length (-1: to the end), ExpectBytes, Delay ms
    std::vector<std::int64_t> splits;
    int splitPauseMs = 0;
    std::int64_t throttleBytes = 0;
    int throttlePauseMs = 0;
    std::uint32_t pieceSeed = 0;
    std::int64_t pieceMaxBytes = 0;  // 0: no random pieces
    int pieceMaxPauseMs = 0;
    std::int64_t cutAfter = -1;  // end the connection after this many bytes of the send
    bool cutWithReset = false;
    std::function<void(ScriptIo&)> action;
};

class Script {
public:
    Script& Send(std::string bytes);
    // Bytes [offset, offset+length) of a file, read while sending (large files welcome).
    Script& SendFile(std::string path, std::int64_t offset = 0, std::int64_t length = -1);
    // Modifiers of the last Send/SendFile: pieces sent separately with a pause in between.
    Script& SplitAt(std::vector<std::int64_t> offsets, int pauseMs = 30);
    Script& Throttle(std::int64_t pieceBytes, int pauseMs);
    // Pieces of 1 to maxBytes bytes, their sizes spread evenly over the orders
    // of magnitude, each after a pause of 0 to maxPauseMs: the same for the
    // same seed. The uneven arrival of a real network.
    Script& RandomPieces(std::uint32_t seed, std::int64_t maxBytes, int maxPauseMs);
    // Send only the first k bytes, then close (FIN) or reset (RST) the connection
    // of that channel; later steps of a control channel are not run.
    Script& CloseAfter(std::int64_t k);
    Script& ResetAfter(std::int64_t k);
    // Out-of-band send (the last byte is the urgent one, as TCP has it).
    Script& SendUrgent(std::string bytes);
    Script& Delay(int ms);
    // Reads until the terminator is seen (recorded as one read).
    Script& Expect(std::string terminator);
    Script& ExpectBytes(std::int64_t count);
    Script& ReadLine() { return Expect("\n"); }
    // Reads a line and records an error unless it starts with the prefix.
    Script& ExpectLine(std::string prefix);
    // Reads (recording) until the client closes its side.
    Script& WaitClientClose();
    Script& Close();
    // Abortive close: everything sent before arrives, then an RST.
    Script& Reset();
    // Opens a data listener on 127.0.0.1 and sends the 227 reply naming it on the
    // control connection; announcedHost may differ from the real one.
    Script& Pasv(std::string announcedHost = "127.0.0.1",
                 std::string replyFormat = "227 Entering Passive Mode (%s).\r\n");
    // Reads a "PORT h1,h2,h3,h4,p1,p2" line; the data channel then connects there
    // (loopback addresses only). The reply is the script's next Send.
    Script& ExpectPort();
    // Waits for the client's data connection now (else done by the first data step).
    Script& AcceptData();
    Script& OnData();
    Script& OnControl();
    Script& Do(std::function<void(ScriptIo&)> action);
    // Limit of every wait of this script (reads, accepts, blocked sends).
    Script& Timeout(int ms);

    const std::vector<Step>& Steps() const { return steps_; }
    int TimeoutMs() const { return timeoutMs_; }

private:
    Step& Add(Step::Kind kind);
    Step& LastSend(const char* modifier);

    std::vector<Step> steps_;
    Channel channel_ = Channel::Control;
    int timeoutMs_ = 10000;
};

}  // namespace testsupport
