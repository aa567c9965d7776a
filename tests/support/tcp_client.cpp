/*
 * Wraps one connected descriptor and turns bounded receives into strings, with the outcome kept in
 * last_. ReceiveUntil and ReceiveAll both loop over ReceiveSome, which serves pending_ before it
 * touches the socket. ReceiveUntil fills pending_ with whatever arrived behind the terminator, so
 * the next receive continues exactly there.
 */
#include "tests/support/tcp_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

TcpClient::TcpClient(int port, ms timeout) : fd_(ConnectLoopback(port, timeout))
{
    if (fd_ < 0)
        last_ = IoResult::Error;
}

TcpClient::~TcpClient()
{
    Close();
}

void TcpClient::Close()
{
    if (fd_ >= 0)
        close(fd_);
    // With -1 stored, a second Close or the destructor cannot close a number that the system has
    // since given to another descriptor.
    fd_ = -1;
}

bool TcpClient::Send(std::string_view bytes)
{
    return fd_ >= 0 && SendAll(fd_, bytes.data(), bytes.size(), -1, Clock::now() + ms(10000)) == IoResult::Ok;
}

std::string TcpClient::ReceiveSome(ms timeout)
{
    if (!pending_.empty()) {
        last_ = IoResult::Ok;
        return std::move(pending_);
    }
    if (fd_ < 0) {
        last_ = IoResult::Error;
        return {};
    }
    char buf[65536];
    std::size_t got = 0;
    last_ = RecvSome(fd_, buf, sizeof buf, &got, -1, Clock::now() + timeout);
    return last_ == IoResult::Ok ? std::string(buf, got) : std::string();
}

std::string TcpClient::ReceiveUntil(std::string_view terminator, ms timeout)
{
    auto deadline = Clock::now() + timeout;
    std::string out;
    for (;;) {
        // The search covers all the text gathered, so a terminator split over two receives is
        // found. With "\r\n" and "220 a\r\n331 b\r\n", at is 5: the first 7 bytes are returned and
        // "331 b\r\n" goes to pending_.
        std::size_t at = out.find(terminator);
        if (at != std::string::npos) {
            pending_ = out.substr(at + terminator.size());
            out.resize(at + terminator.size());
            last_ = IoResult::Ok;
            return out;
        }
        // One deadline covers the whole loop: each receive gets what is left of it, and a negative
        // rest becomes 0.
        auto left = std::chrono::duration_cast<ms>(deadline - Clock::now());
        std::string more = ReceiveSome(left.count() > 0 ? left : ms(0));
        if (last_ != IoResult::Ok)
            return out;
        out += more;
    }
}

std::string TcpClient::ReceiveAll(ms timeout)
{
    auto deadline = Clock::now() + timeout;
    std::string out;
    for (;;) {
        auto left = std::chrono::duration_cast<ms>(deadline - Clock::now());
        std::string more = ReceiveSome(left.count() > 0 ? left : ms(0));
        if (last_ != IoResult::Ok)
            return out;
        out += more;
    }
}

int TcpClient::ReceiveUrgent(ms timeout)
{
    if (fd_ < 0)
        return -1;
    auto deadline = Clock::now() + timeout;
    // Urgent data is flagged by POLLPRI; it is read apart from the normal stream.
    if (WaitFd(fd_, POLLPRI, -1, deadline) != IoResult::Ok)
        return -1;
    // The urgent mark can arrive ahead of its byte, and recv then fails, hence the retry until the
    // deadline. The cast makes byte 0xFF return as 255, distinct from -1.
    for (;;) {
        char c = 0;
        ssize_t n = recv(fd_, &c, 1, MSG_OOB);
        if (n == 1)
            return static_cast<unsigned char>(c);
        if (Clock::now() >= deadline)
            return -1;
        Pause(-1, ms(5));
    }
}

}  // namespace testsupport
