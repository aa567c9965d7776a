#pragma once
// The servers of the targets that drive a whole download: listening sockets
// on 127.0.0.1 in the target's own process, and for each connection a
// conversation that the session drives. Whenever a session is about to wait
// for bytes that have not come (SetPeerWaitHook), the peer hands the
// conversation of that connection the moment to read what the session sent
// and to send its next piece, or to close. So each piece reaches the session
// as a receive of its own, and no input depends on timing. One download runs
// at a time; the hook runs on its worker thread while the target waits.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/session.h"
#include "tests/fuzz/fuzz_input.h"

class FuzzPeer {
public:
    // What a server does on one connection.
    class Conversation {
    public:
        virtual ~Conversation() = default;
        // The session waits for bytes from fd: read what it sent (Read), then
        // send a piece (Send) or close (Close). Doing neither leaves the
        // session to its time-out.
        virtual void OnWait(FuzzPeer& peer, int fd) = 0;
    };
    // Makes the conversation of a new connection on a listener.
    using Opener = std::function<std::unique_ptr<Conversation>(int listener)>;

    static FuzzPeer& Get() {
        static FuzzPeer peer;
        return peer;
    }

    // A listener on 127.0.0.1; returns its index, port() tells the port.
    int Listen() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        FUZZ_CHECK(fd >= 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FUZZ_CHECK(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        FUZZ_CHECK(::listen(fd, 16) == 0);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        socklen_t length = sizeof address;
        FUZZ_CHECK(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        listeners_.push_back({fd, ntohs(address.sin_port)});
        return static_cast<int>(listeners_.size()) - 1;
    }
    int Port(int listener) const { return listeners_[listener].port; }

    // Starts a download's exchange: conversations come from opener.
    void Begin(Opener opener) {
        opener_ = std::move(opener);
        SetPeerWaitHook(&FuzzPeer::Hook);
    }
    // Ends it: every connection closed, connections still waiting refused.
    void End() {
        SetPeerWaitHook(nullptr);
        for (auto& [fd, c] : connections_) ::close(fd);
        connections_.clear();
        for (const Listener& l : listeners_) {
            for (int fd; (fd = ::accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) ::close(fd);
        }
        opener_ = nullptr;
    }

    // What the session has sent on fd and not yet read, up to and with
    // terminator (all that is there when terminator is empty). Waits a
    // little for it: on the loopback the bytes are there when the session's
    // send returns, so the wait is bounded and only a fault reaches its end.
    std::string Read(int fd, const std::string& terminator) {
        std::string text;
        for (;;) {
            if (!terminator.empty() && text.find(terminator) != std::string::npos) break;
            pollfd p = {fd, POLLIN, 0};
            if (::poll(&p, 1, terminator.empty() ? 0 : 1000) <= 0) break;
            char c;  // byte by byte: what follows the terminator stays unread
            if (::recv(fd, &c, 1, 0) != 1) break;
            text += c;
        }
        return text;
    }
    // Sends all of data (the session reads it later: the buffers are large).
    void Send(int fd, std::string_view data) {
        for (std::size_t done = 0; done < data.size();) {
            const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;  // the session closed its side
            done += static_cast<std::size_t>(n);
        }
    }
    // The end of the server's data on fd.
    void Close(int fd) { ::shutdown(fd, SHUT_WR); }

private:
    struct Listener {
        int fd;
        int port;
    };
    struct Connection {
        int listener;
        int peerPort;  // the session's local port
        std::unique_ptr<Conversation> conversation;
    };

    static void Hook(int sock) { Get().OnWait(sock); }

    void OnWait(int sock) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET)
            return;
        // A local port is unique only together with the far end: a new
        // connection may take the port of an earlier one to another listener.
        sockaddr_in remote{};
        length = sizeof remote;
        if (::getpeername(sock, reinterpret_cast<sockaddr*>(&remote), &length) != 0) return;
        const int port = ntohs(local.sin_port);
        const int remotePort = ntohs(remote.sin_port);
        for (int round = 0; round < 2; ++round) {
            for (auto& [fd, c] : connections_) {
                if (c.peerPort == port && listeners_[c.listener].port == remotePort) {
                    c.conversation->OnWait(*this, fd);
                    return;
                }
            }
            AcceptWaiting();
        }
    }

    void AcceptWaiting() {
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            for (int fd; (fd = ::accept4(listeners_[i].fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                const int size = 4 << 20;  // a whole piece waits in the buffers
                if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size) != 0)
                    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                sockaddr_in peer{};
                socklen_t length = sizeof peer;
                ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length);
                std::unique_ptr<Conversation> c = opener_ ? opener_(static_cast<int>(i)) : nullptr;
                if (!c) {
                    ::close(fd);
                    continue;
                }
                connections_[fd] = {static_cast<int>(i), ntohs(peer.sin_port), std::move(c)};
            }
        }
    }

    std::vector<Listener> listeners_;
    std::map<int, Connection> connections_;
    Opener opener_;
};
