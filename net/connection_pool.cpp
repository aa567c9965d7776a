/*
 * Keeps open connections idle under a key so that a later request can reuse them. Put appends to
 * the key's list and evicts the oldest when a limit is passed, Take hands out the newest that
 * still looks open, and a reaper thread, started by the first stored connection, closes those idle
 * too long. One mutex guards the lists and their count; pooled connections are closed after it is
 * released, so a slow close holds up no other caller.
 */
#include "net/connection_pool.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "net/tls_transport.h"

namespace {

// An idle connection the server closed, or on which it sent something
// unasked, cannot carry the next request.
bool LooksOpen(const IdleConnection& c) {
    if (c.socket <= 0) return false;
    if (c.tls && c.tls->Pending()) return false;
    pollfd fd = {c.socket, POLLIN | POLLRDHUP, 0};
    int r;
    do {
        // A zero timeout only asks for the present state. r == 0 means no data, hangup or error is
        // waiting; an event or a failed poll rules the connection out.
        r = ::poll(&fd, 1, 0);
    } while (r < 0 && errno == EINTR);
    return r == 0;
}

}  // namespace

IdleConnection::IdleConnection() = default;
IdleConnection::IdleConnection(IdleConnection&& other) noexcept
    : socket(other.socket), tlsContext(std::move(other.tlsContext)), tls(std::move(other.tls)) {
    // 0 marks no socket, so the source's destructor does not close the descriptor again.
    other.socket = 0;
}
IdleConnection& IdleConnection::operator=(IdleConnection&& other) noexcept {
    if (this != &other) {
        Close();
        socket = other.socket;
        other.socket = 0;
        tlsContext = std::move(other.tlsContext);
        tls = std::move(other.tls);
    }
    return *this;
}
IdleConnection::~IdleConnection() { Close(); }

void IdleConnection::Close() {
    // The session goes before the context and the descriptor, so neither disappears beneath it.
    tls.reset();
    tlsContext.reset();
    if (socket > 0) ::close(socket);
    socket = 0;
}

CConnectionPool& CConnectionPool::Shared() {
    // Never destroyed: a worker that outlives main may still hand one back.
    static CConnectionPool* pool = new CConnectionPool;
    return *pool;
}

CConnectionPool::~CConnectionPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so the reaper cannot check ending_ and then fall asleep past the
        // notice.
        ending_ = true;
    }
    changed_.notify_all();
    if (reaper_.joinable()) reaper_.join();
    CloseAll();
}

// Caller holds the lock. Each list runs oldest to newest and no empty one stays in the map, so
// comparing the front entries finds the oldest of all.
bool CConnectionPool::PopOldest(IdleConnection& out) {
    auto oldest = idle_.end();
    for (auto it = idle_.begin(); it != idle_.end(); ++it) {
        if (oldest == idle_.end() || it->second.front().since < oldest->second.front().since) oldest = it;
    }
    if (oldest == idle_.end()) return false;
    out = std::move(oldest->second.front().connection);
    oldest->second.erase(oldest->second.begin());
    if (oldest->second.empty()) idle_.erase(oldest);
    --count_;
    return true;
}

void CConnectionPool::Put(const std::string& key, IdleConnection c) {
    std::vector<IdleConnection> closing;  // closed outside the lock
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ending_ || perServer_ == 0 || inAll_ == 0) {
            closing.push_back(std::move(c));
        } else {
            std::vector<Entry>& list = idle_[key];
            while (list.size() >= perServer_) {
                closing.push_back(std::move(list.front().connection));
                list.erase(list.begin());
                --count_;
            }
            list.push_back(Entry{std::move(c), Clock::now()});
            ++count_;
            while (count_ > inAll_) {
                IdleConnection old;
                if (!PopOldest(old)) break;
                closing.push_back(std::move(old));
            }
            if (!reaper_.joinable()) reaper_ = std::thread([this] { Expire(); });
        }
    }
    changed_.notify_all();
}

bool CConnectionPool::Take(const std::string& key, IdleConnection& out) {
    // Declared before the lock and so destroyed after it: dead connections close once the mutex is
    // free.
    std::vector<IdleConnection> closing;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = idle_.find(key);
    while (it != idle_.end() && !it->second.empty()) {
        IdleConnection c = std::move(it->second.back().connection);
        it->second.pop_back();
        --count_;
        if (it->second.empty()) {
            idle_.erase(it);
            it = idle_.end();
        }
        if (LooksOpen(c)) {
            out = std::move(c);
            return true;
        }
        closing.push_back(std::move(c));
    }
    return false;
}

void CConnectionPool::SetLimits(std::size_t perServer, std::size_t inAll, std::chrono::milliseconds idle) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        perServer_ = perServer;
        inAll_ = inAll;
        idleTime_ = idle;
    }
    // The reaper's wake time came from the old idle time, so it must work it out anew.
    changed_.notify_all();
}

std::size_t CConnectionPool::IdleCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

void CConnectionPool::CloseAll() {
    std::map<std::string, std::vector<Entry>> closing;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing.swap(idle_);
        count_ = 0;
    }
}

void CConnectionPool::Expire() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!ending_) {
        // Whatever is over its idle time goes; then sleep until the next one is.
        const Clock::time_point now = Clock::now();
        std::vector<IdleConnection> closing;
        Clock::time_point next = Clock::time_point::max();
        for (auto it = idle_.begin(); it != idle_.end();) {
            std::vector<Entry>& list = it->second;
            while (!list.empty() && now - list.front().since >= idleTime_) {
                closing.push_back(std::move(list.front().connection));
                list.erase(list.begin());
                --count_;
            }
            // The front is now the next one due in this list. With an idle time of 30 s and fronts
            // 10 s and 25 s old, the reaper sleeps 5 s.
            if (!list.empty()) next = std::min(next, list.front().since + idleTime_);
            it = list.empty() ? idle_.erase(it) : std::next(it);
        }
        if (!closing.empty()) {
            lock.unlock();
            closing.clear();
            lock.lock();
            // The lists may have changed and a notice may have been missed while the lock was off,
            // so next is stale: start over, checking ending_ too.
            continue;
        }
        if (next == Clock::time_point::max()) {
            changed_.wait(lock);
        } else {
            changed_.wait_until(lock, next);
        }
    }
}
