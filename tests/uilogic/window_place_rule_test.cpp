// The main window's place: the first start's size and the clamp of a stored
// place to the screens there are now.
#include <gtest/gtest.h>

#include "ui/logic/window_place_rule.h"

// Beside PlaceRect, where the test's messages look for it.
static std::ostream& operator<<(std::ostream& out, const PlaceRect& r) {
    return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

namespace {

TEST(WindowPlaceRule, FirstStartIsTwoThirdsCentredWithTenRows) {
    struct Case {
        PlaceRect area;
        int minHeight;
        PlaceRect expected;
    };
    const Case cases[] = {
        {{0, 0, 1440, 900}, 400, {240, 150, 960, 600}},
        {{0, 27, 1440, 873}, 400, {240, 172, 960, 582}},     // below a top panel
        {{0, 0, 1024, 600}, 500, {171, 50, 682, 500}},        // ten rows need more than two thirds
        {{0, 0, 800, 400}, 500, {133, 0, 533, 400}},          // never higher than the area
        {{1920, 0, 2560, 1440}, 400, {2347, 240, 1706, 960}},  // on a second screen
    };
    for (const Case& c : cases) EXPECT_EQ(FirstStartPlace(c.area, 520, c.minHeight), c.expected) << c.area;
}

TEST(WindowPlaceRule, StoredPlaceStaysOnTheScreens) {
    const std::vector<PlaceRect> one{{0, 0, 1440, 900}};
    const std::vector<PlaceRect> two{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
    struct Case {
        PlaceRect stored;
        std::vector<PlaceRect> areas;
        PlaceRect expected;
    };
    const Case cases[] = {
        {{100, 80, 900, 600}, one, {100, 80, 900, 600}},        // fits: as stored
        {{0, 0, 2880, 1800}, one, {0, 0, 1440, 900}},           // stored at twice the size
        {{1300, 850, 800, 500}, one, {640, 400, 800, 500}},     // partly off: moved back on
        {{-5000, -5000, 800, 500}, one, {0, 0, 800, 500}},      // far off
        {{2000, 100, 800, 500}, two, {2000, 100, 800, 500}},    // on the second screen
        {{4000, 100, 800, 500}, two, {2560, 100, 800, 500}},    // that screen went right: nearest
        {{2000, 100, 800, 500}, one, {640, 100, 800, 500}},     // that screen is gone
        {{10, 10, 50, 20}, one, {10, 10, 320, 160}},            // too small to use
        {{10, 10, 800, 500}, {}, {10, 10, 800, 500}},           // no screen known: as stored
    };
    for (const Case& c : cases) EXPECT_EQ(ClampPlace(c.stored, c.areas, 320, 160), c.expected) << c.stored;
}

}  // namespace
