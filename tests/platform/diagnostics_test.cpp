#include "platform/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PlatformNotice, GoesToTheHandlerAndANoticeFromTheHandlerDoesNotRecurse) {
    std::vector<std::string> seen;
    platform::SetNoticeHandler([&](const std::string& t) {
        seen.push_back(t);
        platform::PlatformNotice("from handler");  // must reach stderr, not this handler
    });
    platform::PlatformNotice("first");
    platform::PlatformNotice("second");
    platform::SetNoticeHandler(nullptr);
    platform::PlatformNotice("after reset");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
