// The pool of kept connections on socket pairs: which one a Take gives, the
// bounds, the idle time, and connections the server closed.
#include "net/connection_pool.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

// One kept connection; its server end stays with the test.
struct Pair {
    int server = -1;
    int client = -1;
    Pair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            client = fds[0];
            server = fds[1];
        }
    }
    ~Pair() {
        if (server >= 0) ::close(server);
    }
    IdleConnection Kept() {
        IdleConnection c;
        c.socket = client;
        return c;
    }
    // The pool closed the client end: the server end reads its end.
    bool ClosedByPool() const {
        char b;
        return ::recv(server, &b, 1, MSG_DONTWAIT) == 0;
    }
};

TEST(ConnectionPool, TakesTheNewestOfItsKeyAndKeepsWithinTheBounds) {
    CConnectionPool pool;
    pool.SetLimits(2, 3, 60s);
    Pair a1, a2, a3, b1, b2;
    pool.Put("a", a1.Kept());
    pool.Put("a", a2.Kept());
    pool.Put("a", a3.Kept());  // over the per-server bound: a1, the oldest, goes
    EXPECT_TRUE(testsupport::WaitUntil([&] { return a1.ClosedByPool(); }));
    pool.Put("b", b1.Kept());
    pool.Put("b", b2.Kept());  // over the bound of all: a2, the oldest of all, goes
    EXPECT_TRUE(testsupport::WaitUntil([&] { return a2.ClosedByPool(); }));
    EXPECT_EQ(pool.IdleCount(), 3u);

    IdleConnection c;
    ASSERT_TRUE(pool.Take("a", c));
    EXPECT_EQ(c.socket, a3.client);
    EXPECT_FALSE(pool.Take("a", c));
    EXPECT_FALSE(pool.Take("c", c));
    ASSERT_TRUE(pool.Take("b", c));
    EXPECT_EQ(c.socket, b2.client);
    EXPECT_EQ(pool.IdleCount(), 1u);
}

TEST(ConnectionPool, AConnectionTheServerClosedOrSpokeOnIsNeverHandedOut) {
    CConnectionPool pool;
    Pair good, closed, spoke;
    pool.Put("a", good.Kept());
    pool.Put("a", closed.Kept());
    pool.Put("a", spoke.Kept());
    ::shutdown(closed.server, SHUT_WR);
    ASSERT_EQ(::send(spoke.server, "x", 1, 0), 1);
    IdleConnection c;
    ASSERT_TRUE(pool.Take("a", c));
    EXPECT_EQ(c.socket, good.client);
    EXPECT_TRUE(closed.ClosedByPool());
    EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST(ConnectionPool, IdleConnectionsCloseAfterTheIdleTime) {
    CConnectionPool pool;
    pool.SetLimits(4, 8, 100ms);
    Pair first, second;
    pool.Put("a", first.Kept());
    pool.Put("b", second.Kept());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return first.ClosedByPool(); }));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return second.ClosedByPool(); }));
    EXPECT_EQ(pool.IdleCount(), 0u);
}

}  // namespace
