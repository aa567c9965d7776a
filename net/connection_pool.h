#pragma once
// Idle connections kept open for the next request to the same server
// (HTTP keep-alive): keyed by scheme, host, port, proxy and TLS trust, a
// bounded number per key and in all, each closed after an idle time by a
// thread that sleeps until the next expiry. A TLS connection keeps its
// session with the socket.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CTlsContext;
class CTlsTransport;

struct IdleConnection {
    int socket = 0;
    std::shared_ptr<CTlsContext> tlsContext;
    std::unique_ptr<CTlsTransport> tls;

    IdleConnection();
    IdleConnection(IdleConnection&&) noexcept;
    IdleConnection& operator=(IdleConnection&&) noexcept;
    ~IdleConnection();
    // Closes the socket (and its TLS) now.
    void Close();
};

class CConnectionPool {
public:
    static constexpr std::size_t kPerServer = 16;
    static constexpr std::size_t kInAll = 64;
    static constexpr std::chrono::milliseconds kIdleTime{15000};

    // The program's one pool.
    static CConnectionPool& Shared();

    CConnectionPool() = default;
    ~CConnectionPool();
    CConnectionPool(const CConnectionPool&) = delete;
    CConnectionPool& operator=(const CConnectionPool&) = delete;

    // Keeps c for key; the oldest of its key (or of all) is closed to make room.
    void Put(const std::string& key, IdleConnection c);
    // The most recently kept connection of key that still looks open (no
    // close, no stray bytes from the server); false when there is none.
    bool Take(const std::string& key, IdleConnection& out);
    void SetLimits(std::size_t perServer, std::size_t inAll, std::chrono::milliseconds idle);
    std::size_t IdleCount() const;
    void CloseAll();

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        IdleConnection connection;
        Clock::time_point since;
    };
    void Expire();  // the reaper thread
    // Removes and returns the oldest entry of all; the caller closes it
    // outside the lock. Holds mutex_.
    bool PopOldest(IdleConnection& out);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::vector<Entry>> idle_;  // oldest first per key
    std::size_t count_ = 0;
    std::size_t perServer_ = kPerServer;
    std::size_t inAll_ = kInAll;
    std::chrono::milliseconds idleTime_ = kIdleTime;
    std::thread reaper_;
    bool ending_ = false;
};
