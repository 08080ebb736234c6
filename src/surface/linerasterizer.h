// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

// Writes one-pixel-wide lines straight into the pixels of an 8-bit picture, the same pixels that
// QPainter's raster engine sets for an aliased, one-pixel pen with square caps drawn from one
// whole-pixel point to another, solid or with a dash pattern (in pen widths, as QPen::dashPattern
// gives it). Qt's own path blends pixel by pixel through its span machinery, which makes a long
// line cost about 20 ns a pixel; this one costs a few.
//
// A line several pixels across, as a screen drawn at more pixels than the logical ones needs for a
// pen of width 1, is that line with each of its pixels stretched across the minor axis (the one
// that changes least) to the width: its steps stay one pixel high, and a dash pattern given in
// pixels of the same scale keeps its dots square.
//
// trace() gives the same pixels to a function instead, for pictures kept elsewhere; it only reads
// the rasterizer, so a copy can trace from any thread.
class LineRasterizer {
public:
    // An empty pattern draws solid. The dashes are in pixels along the line; across, the line's
    // width in pixels, at least 1.
    explicit LineRasterizer(const std::vector<double> &dashes = {}, int across = 1);

    int across() const { return across_; }

    // The picture's pixels, rows stride bytes apart.
    void setTarget(uchar *bits, qsizetype stride, int width, int height) {
        bits_ = bits;
        stride_ = stride;
        width_ = width;
        height_ = height;
    }
    void draw(int x1, int y1, int x2, int y2, uchar colour) {
        trace(x1, y1, x2, y2, [this, colour](int x, int y) { bits_[y * stride_ + x] = colour; });
    }
    // Calls put(x, y) for each pixel of the line inside the picture.
    template <typename Put> void trace(int x1, int y1, int x2, int y2, Put put) const;

private:
    bool clip(double &x1, double &y1, double &x2, double &y2) const;
    template <typename Put> void walk(int a1, int b1, int a2, int b2, Put put) const;
    bool inside(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }

    uchar *bits_ = nullptr;
    qsizetype stride_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<int> pattern_, reverse_;
    int patternLength_ = 0;
    int across_ = 1;
};

namespace linerasterizer_detail {

// Coordinates in 26.6 fixed point, slopes in 16.16.
inline int toFixed26(double v) {
    return static_cast<int>(v * 64.0);
}

inline int fixedDiv16(int x, int y) {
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

} // namespace linerasterizer_detail

// Steps along the major axis a, the one that changes most, one pixel at a time, and the minor axis
// b in 16.16 fixed point from the centre of the first pixel. Both ends get half a pixel of square
// cap. put(a, b) is called for each pixel on.
template <typename Put> void LineRasterizer::walk(int a1, int b1, int a2, int b2, Put put) const {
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

template <typename Put>
void LineRasterizer::trace(int ix1, int iy1, int ix2, int iy2, Put put) const {
    using namespace linerasterizer_detail;
    // Each pixel of the one-pixel line becomes across_ pixels from `before` ahead of it to after
    // it, on the minor axis; a single point becomes a square.
    const int before = (across_ - 1) / 2;
    if (ix1 == ix2 && iy1 == iy2) {
        for (int y = iy1 - before; y < iy1 - before + across_; ++y)
            for (int x = ix1 - before; x < ix1 - before + across_; ++x)
                if (inside(x, y))
                    put(x, y);
        return;
    }
    double rx1 = ix1, ry1 = iy1, rx2 = ix2, ry2 = iy2;
    if (!clip(rx1, ry1, rx2, ry2))
        return;
    const int x1 = toFixed26(rx1), y1 = toFixed26(ry1);
    const int x2 = toFixed26(rx2), y2 = toFixed26(ry2);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx < dy) {
        if (across_ == 1) {
            walk(y1, x1, y2, x2, [&](int y, int x) {
                if (inside(x, y))
                    put(x, y);
            });
        } else {
            walk(y1, x1, y2, x2, [&](int y, int x) {
                for (int k = x - before; k < x - before + across_; ++k)
                    if (inside(k, y))
                        put(k, y);
            });
        }
    } else if (dx != 0) {
        if (across_ == 1) {
            walk(x1, y1, x2, y2, [&](int x, int y) {
                if (inside(x, y))
                    put(x, y);
            });
        } else {
            walk(x1, y1, x2, y2, [&](int x, int y) {
                for (int k = y - before; k < y - before + across_; ++k)
                    if (inside(x, k))
                        put(x, k);
            });
        }
    }
}
