/*
 * One acceptor thread takes clients from the loopback listener, appends a record for each, picks
 * its script and starts a thread to run it. Scripts, records and the stopped flag are shared under
 * mutex_, and a change to the records is followed by a notify on changed_, where the waiting
 * methods sleep. Records are appended and not removed, so an index stays valid. Stop ends the
 * acceptor first and the script threads after it.
 */
#include "tests/support/scripted_server.h"

#include <unistd.h>

#include "tests/support/script_connection.h"

namespace testsupport {

ScriptedServer::ScriptedServer()
{
    // On failure no thread starts, and the text kept in listenError_ shows up in Errors().
    listenFd_ = ListenLoopback(&port_, &listenError_);
    if (listenFd_ >= 0)
        acceptor_ = std::thread([this] { AcceptLoop(); });
}

ScriptedServer::ScriptedServer(Script forEveryConnection) : ScriptedServer()
{
    SetDefault(std::move(forEveryConnection));
}

ScriptedServer::ScriptedServer(std::vector<Script> perConnection) : ScriptedServer()
{
    for (Script& s : perConnection)
        Add(std::move(s));
}

ScriptedServer::~ScriptedServer()
{
    Stop();
}

void ScriptedServer::Add(Script script)
{
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.push_back(std::move(script));
}

void ScriptedServer::SetDefault(Script script)
{
    std::lock_guard<std::mutex> lock(mutex_);
    default_ = std::move(script);
}

std::string ScriptedServer::HostPort() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string ScriptedServer::Url(const std::string& path) const
{
    // Adds the slash a path lacks: "a.txt" and "/a.txt" both end in "/a.txt", and an empty path
    // gives "/".
    return "http://" + HostPort() + (path.empty() || path[0] != '/' ? "/" : "") + path;
}

void ScriptedServer::Update(int index, const std::function<void(ConnectionRecord&)>& change)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Runs with mutex_ held, so the callback must not call methods that lock it again. The
        // index is not checked and must be one handed out by AcceptLoop.
        change(records_[static_cast<std::size_t>(index)]);
    }
    changed_.notify_all();
}

void ScriptedServer::AcceptLoop()
{
    for (;;) {
        IoResult r;
        // The second bounds one wait, not the server: a timeout just goes round the loop.
        int fd = AcceptWithin(listenFd_, stop_.Fd(), Clock::now() + std::chrono::seconds(1), &r);
        if (r == IoResult::Stopped)
            return;
        if (fd < 0) {
            // A lasting error, such as no free descriptors, would fail again at once; the pause
            // keeps the loop from spinning.
            if (r == IoResult::Error)
                Pause(stop_.Fd(), std::chrono::milliseconds(10));
            continue;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // Stop can set the flag between the accept and this lock; such a client is closed without
        // a record.
        if (stopped_) {
            close(fd);
            return;
        }
        // The size before appending serves as index for record and script alike: the third client
        // gets index 2 and scripts_[2].
        const int index = static_cast<int>(records_.size());
        records_.emplace_back();
        std::optional<Script> script;
        if (static_cast<std::size_t>(index) < scripts_.size())
            script = scripts_[static_cast<std::size_t>(index)];
        else
            script = default_;
        if (!script) {
            records_.back().errors.push_back("no script for this connection");
            records_.back().finished = true;
            close(fd);
            lock.unlock();
            changed_.notify_all();
            continue;
        }
        // The new thread may run before the lock is released; its first Update then waits for
        // mutex_. The lambda is mutable so that the script can be moved out of it.
        connections_.emplace_back([this, index, fd, s = std::move(*script)]() mutable {
            ScriptConnection(index, fd, std::move(s), stop_.Fd(), *this).Run();
        });
        lock.unlock();
        changed_.notify_all();
    }
}

int ScriptedServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(records_.size());
}

bool ScriptedServer::WaitForConnections(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return static_cast<int>(records_.size()) >= count; });
}

bool ScriptedServer::WaitDone(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // With no records yet this is true at once, so wait for the expected connections first.
    return changed_.wait_for(lock, timeout, [&] {
        for (const ConnectionRecord& r : records_)
            if (!r.finished)
                return false;
        return true;
    });
}

ConnectionRecord ScriptedServer::Connection(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= records_.size())
        return {};
    return records_[static_cast<std::size_t>(index)];
}

std::vector<std::string> ScriptedServer::Errors() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> all;
    if (!listenError_.empty())
        all.push_back("listening: " + listenError_);
    for (std::size_t i = 0; i < records_.size(); ++i)
        for (const std::string& e : records_[i].errors)
            all.push_back("connection " + std::to_string(i) + ": " + e);
    return all;
}

void ScriptedServer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Lets the destructor follow an explicit Stop without joining twice.
        if (stopped_)
            return;
        stopped_ = true;
    }
    stop_.Set();
    if (acceptor_.joinable())
        acceptor_.join();
    // No new thread can start now; every script wait polls the stop signal.
    for (std::thread& t : connections_)
        t.join();
    // Closed after the join, so the acceptor cannot poll a descriptor number that has been reused.
    if (listenFd_ >= 0)
        close(listenFd_);
    listenFd_ = -1;
}

}  // namespace testsupport
