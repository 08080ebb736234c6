// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/linerasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// Coordinates in 26.6 fixed point, slopes in 16.16.
int toFixed26(double v) {
    return static_cast<int>(v * 64.0);
}

int fixedDiv16(int x, int y) {
    return static_cast<int>((static_cast<std::int64_t>(x) * 65536) / y);
}

// Walks the dash pattern along the major axis, one pixel at a time.
class Dashes {
public:
    Dashes(const std::vector<int> &forward, const std::vector<int> &reverse, int length,
           bool reversed, int start, int stop)
        : pattern_(reversed ? reverse : forward), length_(length), on_(reversed ? 0 : 1) {
        if (length_ == 0)
            return;
        const int delta = stop - start;
        offset_ = reversed ? length_ - delta - ((start & 63) - 32) : -((start & 63) - 32);
        offset_ %= length_;
        if (offset_ < 0)
            offset_ += length_;
        while (offset_ >= pattern_[index_])
            ++index_;
    }
    bool on() const { return length_ == 0 || ((index_ + on_) & 1) != 0; }
    void advance() {
        if (length_ == 0)
            return;
        offset_ += 64;
        if (offset_ >= pattern_[index_]) {
            ++index_;
            index_ %= static_cast<int>(pattern_.size());
        }
        offset_ %= length_;
    }

private:
    const std::vector<int> &pattern_;
    int length_;
    int on_;
    int offset_ = 0;
    int index_ = 0;
};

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

LineRasterizer::LineRasterizer(const std::vector<double> &dashes) {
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

// The rough clip, in floating point, to one pixel around the image: across, then down.
bool LineRasterizer::clip(double &x1, double &y1, double &x2, double &y2) const {
    return clipAxis(x1, y1, x2, y2, -1, width_ + 1) && clipAxis(y1, x1, y2, x2, -1, height_ + 1);
}

// Steps along the major axis a, the one that changes most, one pixel at a time, and the minor axis
// b in 16.16 fixed point from the centre of the first pixel. Both ends get half a pixel of square
// cap. put(a, b) sets the pixel.
template <typename Put> void LineRasterizer::walk(int a1, int b1, int a2, int b2, Put put) const {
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
    int a = (a1 + 32) >> 6;
    const int as = (a2 + 32) >> 6;
    const int round = binc > 0 ? 32 : 0;
    if (a == as)
        return;
    b += static_cast<int>((static_cast<std::int64_t>(a * 64 + round - a1) * binc) >> 6);
    Dashes dashes(pattern_, reverse_, patternLength_, swapped, a * 64, as * 64);
    do {
        if (dashes.on())
            put(a, b >> 16);
        dashes.advance();
        b += binc;
    } while (++a < as);
}

void LineRasterizer::draw(int ix1, int iy1, int ix2, int iy2, uchar colour) {
    if (ix1 == ix2 && iy1 == iy2) {
        put(ix1, iy1, colour);
        return;
    }
    double rx1 = ix1, ry1 = iy1, rx2 = ix2, ry2 = iy2;
    if (!clip(rx1, ry1, rx2, ry2))
        return;
    const int x1 = toFixed26(rx1), y1 = toFixed26(ry1);
    const int x2 = toFixed26(rx2), y2 = toFixed26(ry2);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx < dy)
        walk(y1, x1, y2, x2, [&](int y, int x) { put(x, y, colour); });
    else if (dx != 0)
        walk(x1, y1, x2, y2, [&](int x, int y) { put(x, y, colour); });
}
