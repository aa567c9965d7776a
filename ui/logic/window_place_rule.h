#pragma once
// Where the main window opens, in logical pixels (the toolkit's units at any
// scale factor): at the first start a useful size in the middle of the work
// area; later the stored place, kept on the screens there are now.

#include <vector>

struct PlaceRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PlaceRect&) const = default;
};

// About two thirds of the work area, at least minHeight high (ten rows of the
// list) and minWidth wide where the area allows, centred in it.
PlaceRect FirstStartPlace(const PlaceRect& workArea, int minWidth, int minHeight);
// stored moved onto the work area it overlaps most (the nearest when it is on
// none), shrunk to fit in it, never below minWidth x minHeight unless the area
// is smaller still.
PlaceRect ClampPlace(const PlaceRect& stored, const std::vector<PlaceRect>& workAreas, int minWidth,
                     int minHeight);
