// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>

// Cuts the segment to min <= a <= max on one axis, moving the other coordinate b along the line;
// false when nothing of it is inside. An end already inside is left exactly where it is, and a
// line parallel to the axis keeps its exact coordinate on the other.
inline bool clipAxis(double &a1, double &b1, double &a2, double &b2, double min, double max) {
    if (a1 < min) {
        if (a2 <= min)
            return false;
        b1 += (b2 - b1) / (a2 - a1) * (min - a1);
        a1 = min;
    } else if (a1 > max) {
        if (a2 >= max)
            return false;
        b1 += (b2 - b1) / (a2 - a1) * (max - a1);
        a1 = max;
    }
    if (a2 < min) {
        b2 += (b2 - b1) / (a2 - a1) * (min - a2);
        a2 = min;
    } else if (a2 > max) {
        b2 += (b2 - b1) / (a2 - a1) * (max - a2);
        a2 = max;
    }
    return true;
}

// Clips the segment to the rectangle, across and then down; false when nothing of it is inside.
// Ends far outside lose precision on the way in; the clamps keep them on the rectangle.
inline bool clipSegment(double &x1, double &y1, double &x2, double &y2, double left, double top,
                        double right, double bottom) {
    if (!clipAxis(x1, y1, x2, y2, left, right) || !clipAxis(y1, x1, y2, x2, top, bottom))
        return false;
    x1 = std::clamp(x1, left, right);
    x2 = std::clamp(x2, left, right);
    y1 = std::clamp(y1, top, bottom);
    y2 = std::clamp(y2, top, bottom);
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}
