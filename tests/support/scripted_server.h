#pragma once
// A TCP server inside the test process on 127.0.0.1 and a free port. Each
// accepted connection runs a script on a thread of its own: connection N runs
// the N-th added script, later ones the default script (if any; otherwise they
// are closed at once and noted as an error). The destructor stops everything
// with bounded waits, whether or not a client ever connected.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/connection_record.h"
#include "tests/support/script.h"
#include "tests/support/socket_io.h"

namespace testsupport {

class ScriptedServer : private RecordSink {
public:
    ScriptedServer();
    explicit ScriptedServer(Script forEveryConnection);
    explicit ScriptedServer(std::vector<Script> perConnection);
    ~ScriptedServer() override;
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // Script of the next connection that has none yet.
    void Add(Script script);
    void SetDefault(Script script);

    int Port() const { return port_; }
    std::string HostPort() const;                            // "127.0.0.1:port"
    std::string Url(const std::string& path = "/") const;    // "http://127.0.0.1:port/path"

    int ConnectionCount() const;
    bool WaitForConnections(int count, std::chrono::milliseconds timeout) const;
    // True when every accepted connection's script has ended.
    bool WaitDone(std::chrono::milliseconds timeout) const;

    // Copies, safe while scripts run. An index not (yet) accepted gives an empty record.
    ConnectionRecord Connection(int index) const;
    std::string Received(int index) const { return Connection(index).received; }
    // Every script error, as "connection N: step K: ...".
    std::vector<std::string> Errors() const;

    // Stops accepting and ends every script (the destructor does it too).
    void Stop();

private:
    void Update(int index, const std::function<void(ConnectionRecord&)>& change) override;
    void AcceptLoop();

    StopSignal stop_;
    int listenFd_ = -1;
    int port_ = 0;
    std::string listenError_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Script> scripts_;
    std::optional<Script> default_;
    std::vector<ConnectionRecord> records_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
    bool stopped_ = false;
};

}  // namespace testsupport
