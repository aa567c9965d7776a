/*
 * Binds a UDP socket to a free loopback port, publishes it in HALVO_DNS_SERVERS and never reads
 * from it, so queries simply queue up.
 */
#include "tests/support/silent_name_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testsupport {

SilentNameServer::SilentNameServer() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return;
    ::setenv("HALVO_DNS_SERVERS", ("127.0.0.1:" + std::to_string(ntohs(a.sin_port))).c_str(), 1);
}

SilentNameServer::~SilentNameServer() {
    ::unsetenv("HALVO_DNS_SERVERS");
    if (fd_ >= 0) ::close(fd_);
}

// poll leaves the query in the socket, so later calls return true at once. Without a socket it
// waits out the 15 seconds and returns false.
bool SilentNameServer::Asked() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 15000) == 1;
}

}  // namespace testsupport
