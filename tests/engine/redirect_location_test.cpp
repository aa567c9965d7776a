#include "engine/redirect_location.h"

#include <gtest/gtest.h>

namespace {

TEST(ResolveRedirectLocationTest, CompletesWhatTheServerLeftOut) {
    struct Case {
        const char* base;
        const char* location;
        const char* resolved;
    } cases[] = {
        {"http://h:81/a/b.zip", "http://o/x.zip", "http://o/x.zip"},
        {"http://h:81/a/b.zip", "ftp://o/x.zip", "ftp://o/x.zip"},
        {"http://h:81/a/b.zip", "/c/d.zip", "http://h:81/c/d.zip"},
        {"http://u:p@h/a/b.zip", "/d.zip", "http://u:p@h/d.zip"},
        {"http://h/a/b.zip", "d.zip", "http://h/a/d.zip"},
        {"http://h/a/b.zip?q=/x/y", "d.zip", "http://h/a/d.zip"},  // the query's "/" is no folder
        {"http://h/a/b.zip", "?v=2", "http://h/a/b.zip?v=2"},
        {"http://h/a/b.zip", "//m/e.zip", "http://m/e.zip"},
        {"http://h", "d.zip", "http://h/d.zip"},
        {"http://h?q", "d.zip", "http://h/d.zip"},
        // The server is the one the request went to, after a login holding "#" or "?".
        {"http://a#b@h/a/b.zip", "d.zip", "http://a#b@h/a/d.zip"},
        {"http://a?b@h", "/d.zip", "http://a?b@h/d.zip"},
        {"http://h/a/", "sub/d.zip", "http://h/a/sub/d.zip"},
        {"http://h/a/b.zip", "d/e:f.zip", "http://h/a/d/e:f.zip"},  // a colon after "/" is no scheme
        {"http://h/a/b.zip", "", ""},
        // Dot segments are removed as the URI standard has it.
        {"http://h/a/start", "../b/f.bin", "http://h/b/f.bin"},
        {"http://h/a/b/start", "./c/../d/./f.bin", "http://h/a/b/d/f.bin"},
        {"http://h/a/start", "../../../f.bin", "http://h/f.bin"},
        {"http://h/a/start", "/x/../y/f.bin?p=../q", "http://h/y/f.bin?p=../q"},
        {"http://h/a/start", "..", "http://h/"},
        {"http://h/a/b/start", "http://o/p/../q.bin", "http://o/q.bin"},
        {"http://h/a/start", "f..bin", "http://h/a/f..bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveRedirectLocation(c.base, c.location), c.resolved) << c.base << " + " << c.location;
}

}  // namespace
