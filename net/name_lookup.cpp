/*
 * Finds the IPv4 and IPv6 addresses of a host with c-ares, under a time limit and a stop event.
 * LookUpHost settles numeric addresses by itself; for a name it starts a query on a Channel of its
 * own and drives it with poll until OnAnswer marks the Answer done. OnAnswer runs inside the
 * c-ares calls made here, on the same thread, so the Answer needs no lock.
 */
#include "net/name_lookup.h"

#include <ares.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/event.h"

namespace {

std::int64_t NowMs() {
    using namespace std::chrono;
    // The steady clock keeps the deadline right when the system time is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Literal(const std::string& host, std::vector<LookedUpAddress>& out) {
    LookedUpAddress a;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a.address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.address);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        a.family = AF_INET;
        a.length = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        a.family = AF_INET6;
        a.length = sizeof(sockaddr_in6);
    } else {
        return false;
    }
    out.push_back(a);
    return true;
}

struct Answer {
    bool done = false;
    bool found = false;
    std::vector<LookedUpAddress>* out = nullptr;
};

void OnAnswer(void* arg, int status, int /*timeouts*/, ares_addrinfo* result) {
    auto* answer = static_cast<Answer*>(arg);
    // Set for every status, failures included, because the loop in LookUpHost waits for it.
    answer->done = true;
    if (status == ARES_SUCCESS && result) {
        for (const ares_addrinfo_node* n = result->nodes; n; n = n->ai_next) {
            // The length test keeps the copy below within a.address.
            if ((n->ai_family != AF_INET && n->ai_family != AF_INET6) || !n->ai_addr ||
                n->ai_addrlen > sizeof(sockaddr_storage))
                continue;
            LookedUpAddress a;
            std::memcpy(&a.address, n->ai_addr, n->ai_addrlen);
            a.length = n->ai_addrlen;
            a.family = n->ai_family;
            answer->out->push_back(a);
        }
        // A successful answer without a usable address counts as not found.
        answer->found = !answer->out->empty();
    }
    // The callback owns the result and must free it whatever the status.
    if (result) ares_freeaddrinfo(result);
}

// One channel per look-up: it reads the configuration afresh, and destroying
// it is what breaks a look-up off.
class Channel {
public:
    Channel() {
        static std::once_flag once;
        // The library's set-up is for the whole process, so it runs once even when several threads
        // look up names.
        std::call_once(once, [] { ares_library_init(ARES_LIB_INIT_ALL); });
        ok_ = ares_init(&channel_) == ARES_SUCCESS;
        if (!ok_) return;
        // HALVO_DNS_SERVERS replaces the configured servers. A list c-ares does not accept leaves
        // the channel not Ok, and the look-up ends as NotFound.
        if (const char* servers = std::getenv("HALVO_DNS_SERVERS"); servers && *servers)
            ok_ = ares_set_servers_ports_csv(channel_, servers) == ARES_SUCCESS;
    }
    ~Channel() {
        if (channel_) ares_destroy(channel_);  // pending answers end with ARES_EDESTRUCTION
    }
    // A copy would destroy the same channel twice.
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    bool Ok() const { return ok_; }
    ares_channel Get() const { return channel_; }

private:
    ares_channel channel_ = nullptr;
    bool ok_ = false;
};

}  // namespace

LookupEnd LookUpHost(const std::string& host, const platform::Event* stop, int timeoutMs,
                     std::vector<LookedUpAddress>& out) {
    out.clear();
    if (stop && stop->IsSet()) return LookupEnd::Stopped;
    // c_str() would end at an embedded zero, and a shorter name would be looked up.
    if (host.empty() || host.find('\0') != std::string::npos) return LookupEnd::NotFound;
    if (Literal(host, out)) return LookupEnd::Found;

    Answer answer;  // outlives the channel, whose end still calls back
    answer.out = &out;
    Channel channel;
    if (!channel.Ok()) return LookupEnd::NotFound;
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // c-ares can call OnAnswer before this returns, so the loop tests done before it waits.
    ares_getaddrinfo(channel.Get(), host.c_str(), nullptr, &hints, OnAnswer, &answer);

    const std::int64_t deadline = timeoutMs > 0 ? NowMs() + timeoutMs : 0;
    while (!answer.done) {
        ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
        const int mask = ares_getsock(channel.Get(), sockets, ARES_GETSOCK_MAXNUM);
        pollfd fds[ARES_GETSOCK_MAXNUM + 1];
        nfds_t count = 0;
        for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
            short events = 0;
            if (ARES_GETSOCK_READABLE(mask, i)) events |= POLLIN;
            if (ARES_GETSOCK_WRITABLE(mask, i)) events |= POLLOUT;
            if (events) fds[count++] = {sockets[i], events, 0};
        }
        const nfds_t sockCount = count;
        // Placed after the c-ares sockets, so that the loop over sockCount does not hand it to
        // c-ares.
        if (stop) fds[count++] = {stop->Fd(), POLLIN, 0};

        timeval most{1, 0};
        timeval wait{};
        const timeval* next = ares_timeout(channel.Get(), &most, &wait);
        // The 1 makes up for the fraction lost in the division: 1500 microseconds wait 2 ms, not
        // 1. With the cap of one second the longest wait is 1001 ms.
        std::int64_t waitMs = next->tv_sec * 1000 + next->tv_usec / 1000 + 1;
        if (deadline) {
            const std::int64_t left = deadline - NowMs();
            if (left <= 0) return LookupEnd::NotFound;
            if (left < waitMs) waitMs = left;
        }
        int r;
        do {
            r = ::poll(fds, count, static_cast<int>(waitMs));
        } while (r < 0 && errno == EINTR);
        // Tested before the sockets are processed, so a stop wins over an answer that came at the
        // same moment.
        if (stop && stop->IsSet()) {
            out.clear();
            return LookupEnd::Stopped;
        }
        bool any = false;
        for (nfds_t i = 0; i < sockCount; ++i) {
            if (!fds[i].revents) continue;
            any = true;
            // Errors and hang-ups count as readable, so that c-ares reads the socket and notices
            // the failure.
            const bool readable = fds[i].revents & (POLLIN | POLLERR | POLLHUP);
            const bool writable = fds[i].revents & POLLOUT;
            ares_process_fd(channel.Get(), readable ? fds[i].fd : ARES_SOCKET_BAD,
                            writable ? fds[i].fd : ARES_SOCKET_BAD);
        }
        // Without this call a silent server would never make c-ares retry or give up.
        if (!any) ares_process_fd(channel.Get(), ARES_SOCKET_BAD, ARES_SOCKET_BAD);  // time-outs
    }
    return answer.found ? LookupEnd::Found : LookupEnd::NotFound;
}
