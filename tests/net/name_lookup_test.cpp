#include "net/name_lookup.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/event.h"
#include "tests/support/test_name_server.h"

namespace {

std::string Text(const LookedUpAddress& a) {
    char text[INET6_ADDRSTRLEN] = "";
    const void* raw = a.family == AF_INET
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&a.address)->sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&a.address)->sin6_addr);
    ::inet_ntop(a.family, raw, text, sizeof text);
    return text;
}

TEST(NameLookup, LiteralsStandAndWhatCannotBeANameIsNotLookedUp) {
    struct Case { std::string host; LookupEnd end; const char* first; };
    const Case cases[] = {{"127.0.0.1", LookupEnd::Found, "127.0.0.1"},
                          {"::1", LookupEnd::Found, "::1"},
                          {"", LookupEnd::NotFound, ""},
                          {std::string("a\0b", 3), LookupEnd::NotFound, ""}};
    for (const Case& c : cases) {
        std::vector<LookedUpAddress> found;
        EXPECT_EQ(LookUpHost(c.host, nullptr, 1000, found), c.end) << c.host;
        if (c.end == LookupEnd::Found) {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(Text(found[0]), c.first);
        }
    }
}

TEST(NameLookup, HostsFileNamesNeedNoNameServer) {
    testsupport::TestNameServer dns;
    std::vector<LookedUpAddress> found;
    ASSERT_EQ(LookUpHost("localhost", nullptr, 5000, found), LookupEnd::Found);
    bool loopback = false;
    for (const auto& a : found) loopback |= Text(a) == "127.0.0.1" || Text(a) == "::1";
    EXPECT_TRUE(loopback);
}

TEST(NameLookup, ASilentServerEndsAtTheTimeOutOrAtOnceOnAStop) {
    testsupport::TestNameServer dns;
    std::vector<LookedUpAddress> found;
    EXPECT_EQ(LookUpHost("silent.test", nullptr, 300, found), LookupEnd::NotFound);

    platform::Event stop;
    std::thread stopper([&] {
        ASSERT_TRUE(dns.Asked());
        stop.Set();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LookUpHost("silent.test", &stop, 0, found), LookupEnd::Stopped);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(found.empty());
}

}  // namespace
