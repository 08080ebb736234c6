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
        const int dash = static_cast<int>(std::max(1.0, d * 64.0));
        wholeDashes_ = wholeDashes_ && dash >= 64;
        length += dash;
        pattern_.push_back(length);
    }
    length = 0;
    for (auto d = dashes.rbegin(); d != dashes.rend(); ++d) {
        length += static_cast<int>(std::max(1.0, *d * 64.0));
        reverse_.push_back(length);
    }
    patternLength_ = length;
}

// Where in the pattern a line from start to stop (26.6, along the major axis) is, `skipped`
// pixels after its first: the pattern begins half a pixel before the line's start, or, drawn the
// other way, at its far end.
LineRasterizer::DashState LineRasterizer::dashAt(bool reversed, int start, int stop,
                                                 std::int64_t skipped) const {
    const std::vector<int> &pattern = reversed ? reverse_ : pattern_;
    const int size = static_cast<int>(pattern.size());
    const int delta = stop - start;
    DashState dash;
    std::int64_t offset =
        reversed ? patternLength_ - delta - ((start & 63) - 32) : -((start & 63) - 32);
    offset %= patternLength_;
    if (offset < 0)
        offset += patternLength_;
    dash.offset = static_cast<int>(offset);
    while (dash.offset >= pattern[dash.index])
        ++dash.index;
    if (skipped == 0)
        return dash;
    if (!wholeDashes_) {
        for (std::int64_t k = 0; k < skipped; ++k) {
            dash.offset += 64;
            if (dash.offset >= pattern[dash.index] && ++dash.index == size)
                dash.index = 0;
            while (dash.offset >= patternLength_)
                dash.offset -= patternLength_;
        }
        return dash;
    }
    // Each pixel crosses one end of a dash at most: the dash is the one the offset falls in.
    dash.offset = static_cast<int>((offset + 64 * skipped) % patternLength_);
    dash.index = 0;
    while (dash.offset >= pattern[dash.index])
        ++dash.index;
    return dash;
}

// The rough clip, in floating point, to the line's width around the image (one pixel for a
// one-pixel line): across, then down.
bool LineRasterizer::clip(double &x1, double &y1, double &x2, double &y2) const {
    const int m = across_;
    return clipAxis(x1, y1, x2, y2, -m, width_ + m) && clipAxis(y1, x1, y2, x2, -m, height_ + m);
}
