// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>

// Liang-Barsky: clips the segment to the rectangle; false when nothing of it is inside.
inline bool clipSegment(double &x1, double &y1, double &x2, double &y2, double left, double top,
                        double right, double bottom) {
    const double dx = x2 - x1, dy = y2 - y1;
    // Axis-parallel lines keep their exact coordinate, whatever the size of their ends.
    if (dy == 0.0 || dx == 0.0) {
        if (dy == 0.0 && (y1 < top || y1 > bottom))
            return false;
        if (dx == 0.0 && (x1 < left || x1 > right))
            return false;
        x1 = std::clamp(x1, left, right);
        x2 = std::clamp(x2, left, right);
        y1 = std::clamp(y1, top, bottom);
        y2 = std::clamp(y2, top, bottom);
        return true;
    }
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const double sx = x1, sy = y1;
    // Ends far outside lose precision on the way in; the clamps keep them on the rectangle.
    x1 = std::clamp(sx + t0 * dx, left, right);
    y1 = std::clamp(sy + t0 * dy, top, bottom);
    x2 = std::clamp(sx + t1 * dx, left, right);
    y2 = std::clamp(sy + t1 * dy, top, bottom);
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}
