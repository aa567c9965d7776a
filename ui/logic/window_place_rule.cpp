#include "ui/logic/window_place_rule.h"

#include <algorithm>
#include <cstdint>

namespace {

std::int64_t Overlap(const PlaceRect& a, const PlaceRect& b) {
    const std::int64_t w = std::min<std::int64_t>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const std::int64_t h = std::min<std::int64_t>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between the centres.
std::int64_t CentreDistance(const PlaceRect& a, const PlaceRect& b) {
    const std::int64_t dx = (std::int64_t{a.x} * 2 + a.width) - (std::int64_t{b.x} * 2 + b.width);
    const std::int64_t dy = (std::int64_t{a.y} * 2 + a.height) - (std::int64_t{b.y} * 2 + b.height);
    return dx * dx + dy * dy;
}

// length at least least, at most room (room wins).
int Fit(int length, int least, int room) { return std::max(0, std::min(std::max(length, least), room)); }

}  // namespace

PlaceRect FirstStartPlace(const PlaceRect& area, int minWidth, int minHeight) {
    PlaceRect r;
    r.width = Fit(area.width * 2 / 3, minWidth, area.width);
    r.height = Fit(area.height * 2 / 3, minHeight, area.height);
    r.x = area.x + (area.width - r.width) / 2;
    r.y = area.y + (area.height - r.height) / 2;
    return r;
}

PlaceRect ClampPlace(const PlaceRect& stored, const std::vector<PlaceRect>& areas, int minWidth, int minHeight) {
    if (areas.empty()) return stored;
    const PlaceRect* best = &areas.front();
    std::int64_t bestOverlap = -1;
    for (const PlaceRect& a : areas) {
        const std::int64_t o = Overlap(stored, a);
        if (o > bestOverlap || (o == bestOverlap && o == 0 && CentreDistance(stored, a) < CentreDistance(stored, *best))) {
            best = &a;
            bestOverlap = o;
        }
    }
    const PlaceRect& area = *best;
    PlaceRect r;
    r.width = Fit(stored.width, minWidth, area.width);
    r.height = Fit(stored.height, minHeight, area.height);
    r.x = std::clamp(stored.x, area.x, area.x + area.width - r.width);
    r.y = std::clamp(stored.y, area.y, area.y + area.height - r.height);
    return r;
}
