#pragma once
// A tiny raw-socket client for tests that talk to the test servers directly.

#include <chrono>
#include <string>
#include <string_view>

#include "tests/support/socket_io.h"

namespace testsupport {

class TcpClient {
public:
    using ms = std::chrono::milliseconds;

    explicit TcpClient(int port, ms timeout = ms(5000));
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    bool Send(std::string_view bytes);
    // What one receive call returns; empty when nothing came (see Last()).
    std::string ReceiveSome(ms timeout = ms(5000));
    // Up to and including the terminator, or what came before close/time-out.
    std::string ReceiveUntil(std::string_view terminator, ms timeout = ms(5000));
    // Everything until the server closes (or resets) the connection.
    std::string ReceiveAll(ms timeout = ms(10000));
    // One out-of-band byte, or -1.
    int ReceiveUrgent(ms timeout = ms(5000));
    // The outcome of the last receive: Ok, Timeout, Closed (FIN) or Reset (RST).
    IoResult Last() const { return last_; }
    void Close();
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
    IoResult last_ = IoResult::Ok;
    std::string pending_;
};

}  // namespace testsupport
