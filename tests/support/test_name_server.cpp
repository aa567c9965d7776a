/*
 * Answers DNS queries over UDP on a free loopback port from a fixed table of names and addresses.
 * The constructor publishes the port in HALVO_DNS_SERVERS and starts a thread running Serve, which
 * counts each datagram, parses it with ReadQuestion and replies or stays silent. The counter is
 * shared with Asked under the mutex, and a pipe wakes the thread when the destructor wants it to
 * end.
 */
#include "tests/support/test_name_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace testsupport {
namespace {

constexpr int kTypeA = 1, kTypeAAAA = 28;

// The queried name and the end of the question, or false for a packet that
// is not one plain question.
bool ReadQuestion(const unsigned char* p, std::size_t n, std::string& name, std::size_t& end, int& type) {
    // Needs the full 12-byte header, the response bit clear and a question count of exactly 1.
    if (n < 12 || (p[2] & 0x80) || p[4] != 0 || p[5] != 1) return false;
    std::size_t at = 12;
    name.clear();
    while (at < n && p[at] != 0) {
        const std::size_t length = p[at];
        // Labels have at most 63 bytes; larger values include compression pointers, which are not
        // followed here.
        if (length > 63 || at + 1 + length > n) return false;
        if (!name.empty()) name += '.';
        name.append(reinterpret_cast<const char*>(p + at + 1), length);
        at += 1 + length;
    }
    // The closing zero byte, two bytes of type and two of class must still fit.
    if (at + 5 > n) return false;
    type = p[at + 1] << 8 | p[at + 2];
    end = at + 5;
    return true;
}

}  // namespace

TestNameServer::TestNameServer(Table answers) : answers_(std::move(answers)) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0 || ::pipe(wake_) != 0)
        return;
    ::setenv("HALVO_DNS_SERVERS", ("127.0.0.1:" + std::to_string(ntohs(a.sin_port))).c_str(), 1);
    // Started last, once the socket and the pipe it polls exist.
    thread_ = std::thread([this] { Serve(); });
}

TestNameServer::~TestNameServer() {
    ::unsetenv("HALVO_DNS_SERVERS");
    // The thread must be gone before the descriptors it polls are closed. It was never started if
    // the setup failed.
    if (thread_.joinable()) {
        const char byte = 0;
        (void)!::write(wake_[1], &byte, 1);
        thread_.join();
    }
    for (int fd : {fd_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

// Also true for a query that came before the call, or one that gets no answer.
bool TestNameServer::Asked() {
    std::unique_lock<std::mutex> lock(mutex_);
    return asked_.wait_for(lock, std::chrono::seconds(15), [this] { return queries_ > 0; });
}

void TestNameServer::Serve() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // Checked before the socket, so waiting queries cannot delay the shutdown.
        if (fds[1].revents) return;
        unsigned char query[512];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(fd_, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0) continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++queries_;
        }
        asked_.notify_all();
        std::string name;
        std::size_t end = 0;
        int type = 0;
        if (!ReadQuestion(query, static_cast<std::size_t>(n), name, end, type)) continue;
        const auto found = answers_.find(name);
        if (found == answers_.end()) continue;  // silent

        // Copying the header and question keeps the query's ID, by which the client matches the
        // reply.
        std::vector<unsigned char> reply(query, query + end);
        reply[2] = 0x81;  // a response, recursion desired
        reply[3] = 0x80;  // recursion available, no error
        // The copy stops after the question, so additional records of the query, such as EDNS,
        // must not be counted.
        reply[10] = reply[11] = 0;  // no additional records
        int count = 0;
        for (const std::string& address : found->second) {
            unsigned char raw[16];
            const bool v6 = address.find(':') != std::string::npos;
            // Skips addresses of the other family. A known name with none left gets a reply with
            // zero answers, unlike an unknown name, which gets no reply.
            if ((type == kTypeA && v6) || (type == kTypeAAAA && !v6) ||
                ::inet_pton(v6 ? AF_INET6 : AF_INET, address.c_str(), raw) != 1)
                continue;
            // 0xC0, 12 points back to the name at offset 12, right after the header. Then come the
            // type, class IN, a lifetime of 60 seconds and the address length.
            const unsigned char head[] = {0xC0, 12, 0, static_cast<unsigned char>(type), 0, 1, 0, 0, 0, 60,
                                          0, static_cast<unsigned char>(v6 ? 16 : 4)};
            reply.insert(reply.end(), head, head + sizeof head);
            reply.insert(reply.end(), raw, raw + (v6 ? 16 : 4));
            ++count;
        }
        reply[6] = 0;
        reply[7] = static_cast<unsigned char>(count);
        ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

}  // namespace testsupport
