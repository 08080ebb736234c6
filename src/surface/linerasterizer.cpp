// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/linerasterizer.h"

#include "surface/clipsegment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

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
