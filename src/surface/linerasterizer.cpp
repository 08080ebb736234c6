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
    int end = 0;
    for (int e : pattern_) {
        if ((e - end) % 64 != 0) {
            lengths_.clear();
            break;
        }
        lengths_.push_back((e - end) / 64);
        end = e;
    }
    reverseLengths_.assign(lengths_.rbegin(), lengths_.rend());
}

bool LineRasterizer::prepare(int ix1, int iy1, int ix2, int iy2, Prepared &line) const {
    using namespace linerasterizer_detail;
    line = Prepared{};
    if (ix1 == ix2 && iy1 == iy2) {
        line.kind = Prepared::Point;
        line.aFirst = ix1;
        line.b = iy1;
        return true;
    }
    double rx1 = ix1, ry1 = iy1, rx2 = ix2, ry2 = iy2;
    if (!clip(rx1, ry1, rx2, ry2))
        return false;
    const int x1 = toFixed26(rx1), y1 = toFixed26(ry1);
    const int x2 = toFixed26(rx2), y2 = toFixed26(ry2);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    // The minor axis's pixels in the picture, widened by the line's width.
    const int before = (across_ - 1) / 2;
    const int after = across_ - 1 - before;
    if (dx < dy) {
        line.kind = Prepared::AlongY;
        start(y1, x1, y2, x2, -after, width_ + before, line);
    } else if (dx != 0) {
        line.kind = Prepared::AlongX;
        start(x1, y1, x2, y2, -after, height_ + before, line);
    }
    if (line.kind == Prepared::None || line.from >= line.to) {
        line.kind = Prepared::None;
        return false;
    }
    return true;
}

// The walk's start along the major axis a from (a1, b1) to (a2, b2), 26.6: its first pixel and
// the one after its last, the minor axis at the first and its step, the steps whose minor pixel
// is in [mLo, mHi), and where the dash pattern is at the first pixel.
void LineRasterizer::start(int a1, int b1, int a2, int b2, int mLo, int mHi, Prepared &line) const {
    using namespace linerasterizer_detail;
    bool swapped = false;
    if (a1 > a2) {
        swapped = true;
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const int binc = fixedDiv16(b2 - b1, a2 - a1);
    int b = b1 * 1024;
    a1 -= 32;
    b -= binc >> 1;
    a2 += 32;
    const int aFirst = (a1 + 32) >> 6;
    const int as = (a2 + 32) >> 6;
    const int round = binc > 0 ? 32 : 0;
    if (aFirst == as)
        return; // from == to: nothing
    b += static_cast<int>((static_cast<std::int64_t>(aFirst * 64 + round - a1) * binc) >> 6);
    std::int64_t from = 0, to = 0;
    stepsWithin(b, binc, static_cast<std::int64_t>(mLo) * 65536,
                static_cast<std::int64_t>(mHi) * 65536, from, to);
    to = std::min<std::int64_t>(to, std::int64_t(as) - aFirst);
    from = std::min(from, to);
    line.swapped = swapped;
    line.aFirst = aFirst;
    line.aEnd = as;
    line.b = b;
    line.binc = binc;
    line.from = static_cast<int>(from);
    line.to = static_cast<int>(to);
    line.dashOffset = patternLength_ == 0 ? 0 : dashStart(swapped, aFirst * 64, as * 64);
}

// Where in the pattern a line from start to stop (26.6, along the major axis) begins: half a
// pixel before the line's start, or, drawn the other way, at its far end.
int LineRasterizer::dashStart(bool reversed, int start, int stop) const {
    const int delta = stop - start;
    std::int64_t offset =
        reversed ? patternLength_ - delta - ((start & 63) - 32) : -((start & 63) - 32);
    offset %= patternLength_;
    if (offset < 0)
        offset += patternLength_;
    return static_cast<int>(offset);
}

// The dash pattern's state `skipped` pixels after a line's first, which is at the offset given in
// the pattern walked (the reversed one for a line drawn from its far end).
LineRasterizer::DashState LineRasterizer::dashAt(bool reversed, int offset,
                                                 std::int64_t skipped) const {
    const std::vector<int> &pattern = reversed ? reverse_ : pattern_;
    const int size = static_cast<int>(pattern.size());
    DashState dash;
    dash.offset = offset;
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
    // In 32 bits where it fits, as it does for any line inside a picture: a band's part of a
    // line finds its start here.
    const std::int64_t along = offset + 64 * skipped;
    dash.offset = along <= UINT32_MAX ? static_cast<int>(static_cast<std::uint32_t>(along) %
                                                         static_cast<std::uint32_t>(patternLength_))
                                      : static_cast<int>(along % patternLength_);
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
