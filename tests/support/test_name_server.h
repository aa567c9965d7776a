#pragma once
// A name server on 127.0.0.1 of the test's own, named to the program's
// resolver through HALVO_DNS_SERVERS while it lives. Names in its table get
// their addresses (A and AAAA records, in the table's order); any other name
// gets no answer at all, as from a server that has gone silent.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class TestNameServer {
public:
    using Table = std::map<std::string, std::vector<std::string>>;
    explicit TestNameServer(Table answers = {});
    ~TestNameServer();
    TestNameServer(const TestNameServer&) = delete;
    TestNameServer& operator=(const TestNameServer&) = delete;

    // True once a query came (waits at most 15 s).
    bool Asked();

private:
    void Serve();

    Table answers_;
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable asked_;
    int queries_ = 0;
    std::thread thread_;
};

}  // namespace testsupport
