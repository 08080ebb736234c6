// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/linerasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// Cuts the segment to min <= a <= max on one axis, moving the other coordinate b along the line;
// false when nothing of it is inside.
bool clipAxis(double &a1, double &b1, double &a2, double &b2, double min, double max) {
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

} // namespace

LineRasterizer::LineRasterizer(const std::vector<double> &dashes, int across)
    : across_(std::max(1, across)) {
    int length = 0;
    for (double d : dashes) {
        length += static_cast<int>(std::max(1.0, d * 64.0));
        pattern_.push_back(length);
    }
    length = 0;
    for (auto d = dashes.rbegin(); d != dashes.rend(); ++d) {
        length += static_cast<int>(std::max(1.0, *d * 64.0));
        reverse_.push_back(length);
    }
    patternLength_ = length;
}

// The rough clip, in floating point, to the line's width around the image (one pixel for a
// one-pixel line): across, then down.
bool LineRasterizer::clip(double &x1, double &y1, double &x2, double &y2) const {
    const int m = across_;
    return clipAxis(x1, y1, x2, y2, -m, width_ + m) && clipAxis(y1, x1, y2, x2, -m, height_ + m);
}
