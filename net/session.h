#pragma once
// One TCP connection of one download, driven by its worker thread. Every wait
// is bounded by the time-out and broken off by the stop event; every received
// byte passes through the program-wide traffic allowance (net/traffic.h).
// The connection itself is net/session_socket.h; here is what is read from it:
// the read-ahead of data, reply heads and the command replies.

#include <cstdint>
#include <memory>
#include <string>

#include "net/session_socket.h"

class CSession : public CSessionSocket {
public:
    explicit CSession(SessionSettings settings);
    CSession(CLog* log, platform::Event* stopEvent, unsigned timeoutSeconds);

    int IsReadyToRead(int sock);
    int WaitForData(int sock);
    int ReadReply();
    // Up to and with the terminator. limit (0: none) bounds what is taken:
    // no terminator within limit bytes fails (EMSGSIZE, reported).
    int ReadStrUntil(const std::string& terminator, std::string& out, std::size_t limit = 0);
    int ReadStrUntil2LF(std::string& out, std::size_t limit = 0);
    // sock 0 reads the session's own socket. count gets the result of the
    // receive: bytes read, 0 at the end of the stream, kSocketError on failure.
    // Hands out at most size bytes from the session's read-ahead, which one
    // receive refills (see dataLeft).
    int ReadData(char* buffer, int size, int& count, int sock = 0);
    // The one place where bytes come in: the read-ahead first, then the
    // socket. flags 0 takes, MSG_PEEK only looks.
    int Recv(int sock, char* buffer, int size, int flags);
    // Forgets the read-ahead (its socket is being closed).
    void DropReadAhead();

    // The connection (socket, TLS and its session) leaves for the pool of
    // kept connections; the session has none afterwards. Only a connection
    // with nothing unread may go.
    IdleConnection ReleaseConnection();
    // A kept connection becomes the session's (after a Reset).
    void AdoptConnection(IdleConnection c);

    int WriteStr(const std::string& text);
    int SendCommand(const std::string& command);
    int SendCommandFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The last reply: its text and code (ReadReply).
    const std::string& ReplyText() const { return replyText_; }
    int ReplyCode() const { return replyCode_; }
    // 1 while the reply read last was a multi-line one.
    int MultiLine() const { return multiLine_; }
    // Bytes of data the peer announced and ReadData has not yet received, or
    // -1 when unknown: a refill of the read-ahead never receives past them.
    std::int64_t DataLeft() const { return dataLeft_; }
    void SetDataLeft(std::int64_t bytes) { dataLeft_ = bytes; }

protected:
    void ForgetReads() override;

    int multiLine_ = 0;
    std::string replyText_;
    int replyCode_ = 0;
    std::int64_t dataLeft_ = -1;

private:
    // Peeks up to size bytes; r > 0 bytes, 0 end of stream, -1 failure (reported).
    int Peek(int sock, char* buffer, int size, const char* place);
    // Takes exactly n bytes that a peek has shown to be waiting.
    int Take(int sock, int n, std::string* append, const char* place);
    // A 50 ms pause while a partial reply head waits for its rest; 0 on stop
    // or when nothing new came for the time-out since sinceMs.
    int PauseForMore(std::int64_t sinceMs);
    int ReadUntilAny(const char* const* terminators, const char* const* places,
                     int count, const char* peekPlace, const char* restPlace,
                     const char* limitPlace, std::size_t limit, std::string& out);
    // True when sock's read-ahead or TLS holds bytes not yet handed out.
    bool Buffered(int sock) const;

    // Up to kReadAhead bytes received by ReadData and not yet handed out:
    // [aheadBegin_, aheadEnd_) of ahead_, from socket aheadSock_.
    std::unique_ptr<char[]> ahead_;
    std::size_t aheadSize_ = 0;  // allocated, as large as refills have needed
    std::size_t aheadBegin_ = 0;
    std::size_t aheadEnd_ = 0;
    int aheadSock_ = 0;
};
