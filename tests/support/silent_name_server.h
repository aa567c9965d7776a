#pragma once
// A name server on 127.0.0.1 that takes queries and never answers, named to
// the program's resolver through HALVO_DNS_SERVERS while it lives.

namespace testsupport {

class SilentNameServer {
public:
    SilentNameServer();
    ~SilentNameServer();
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    // True once a query came (waits at most 15 s).
    bool Asked() const;

private:
    int fd_ = -1;
};

}  // namespace testsupport
