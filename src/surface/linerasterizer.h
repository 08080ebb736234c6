// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <climits>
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
// trace() gives the same pixels to a function instead, for pictures kept elsewhere, all of them or
// those inside a window (a band of rows, say): the pixels outside are never visited, and the dash
// pattern is walked dash by dash, not pixel by pixel. It only reads the rasterizer, so a copy can
// trace from any thread.
class LineRasterizer {
public:
    // Pixels from (left, top) to (right - 1, bottom - 1).
    struct Window {
        int left = INT_MIN, top = INT_MIN, right = INT_MAX, bottom = INT_MAX;
    };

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
        uchar *bits = bits_;
        const qsizetype stride = stride_;
        trace(x1, y1, x2, y2, Window{},
              [bits, stride, colour](int x, int y) { bits[y * stride + x] = colour; });
    }
    // Calls put(x, y) for each pixel of the line inside the picture and the window.
    template <typename Put> void trace(int x1, int y1, int x2, int y2, Put put) const {
        trace(x1, y1, x2, y2, Window{}, put);
    }
    template <typename Put>
    void trace(int x1, int y1, int x2, int y2, const Window &window, Put put) const;

    // A line made ready to be traced in many windows: its clipping to the picture, its slope and
    // where its dash pattern starts, worked out once. Tracing it in a window gives the pixels
    // trace() gives for the same ends and window.
    struct Prepared {
        enum Kind : std::uint8_t { None, Point, AlongX, AlongY };
        Kind kind = None;
        bool swapped = false;     // drawn from its far end
        int aFirst = 0, aEnd = 0; // the major axis's pixels; a point's x
        int b = 0, binc = 0;      // the minor axis at aFirst (16.16) and its step; a point's y
        int from = 0, to = 0;     // the steps whose minor pixel is inside the picture
        int dashOffset = 0;       // where in the pattern aFirst is, 26.6
    };
    // False when the line has no pixel in the picture.
    bool prepare(int x1, int y1, int x2, int y2, Prepared &line) const;
    template <typename Put> void trace(const Prepared &line, const Window &window, Put put) const;

private:
    // The dash pattern's state at one pixel of a line: the dash it is in, and where in the
    // pattern the pixel's centre falls.
    struct DashState {
        int index = 0;
        int offset = 0; // along the pattern, 26.6, at the current pixel
    };
    bool clip(double &x1, double &y1, double &x2, double &y2) const;
    void start(int a1, int b1, int a2, int b2, int mLo, int mHi, Prepared &line) const;
    template <typename Put>
    void walk(const Prepared &line, int aLo, int aHi, int mLo, int mHi, bool wholeMinor,
              Put put) const;
    int dashStart(bool reversed, int start, int stop) const;
    DashState dashAt(bool reversed, int offset, std::int64_t skipped) const;

    uchar *bits_ = nullptr;
    qsizetype stride_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<int> pattern_, reverse_; // where each dash ends, 26.6, from the pattern's start
    // Each dash's length in pixels, when every dash is whole pixels long; else empty.
    std::vector<int> lengths_, reverseLengths_;
    int patternLength_ = 0;
    // Every dash at least a pixel long: the pattern can be walked a dash at a time.
    bool wholeDashes_ = true;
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

inline std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0)))
        --q;
    return q;
}
inline std::int64_t ceilDiv(std::int64_t n, std::int64_t d) {
    return -floorDiv(-n, d);
}

// The steps k >= 0 for which lo <= b + k * inc < hi, as [first, last): the minor coordinate of a
// line, which moves one way only, within a window.
inline void stepsWithin(std::int64_t b, std::int64_t inc, std::int64_t lo, std::int64_t hi,
                        std::int64_t &first, std::int64_t &last) {
    if (inc == 0) {
        first = 0;
        last = (b >= lo && b < hi) ? INT_MAX : 0;
    } else if (inc > 0) {
        first = std::max<std::int64_t>(0, ceilDiv(lo - b, inc));
        last = ceilDiv(hi - b, inc);
    } else {
        first = std::max<std::int64_t>(0, floorDiv(hi - b, inc) + 1);
        last = floorDiv(lo - b, inc) + 1;
    }
}

} // namespace linerasterizer_detail

// Steps along the major axis a, the one that changes most, one pixel at a time, and the minor axis
// b in 16.16 fixed point from the centre of the first pixel (as start() made the line ready). Both
// ends get half a pixel of square cap. put(a, m) is called for each pixel on whose a lies in
// [aLo, aHi) and whose minor pixel m in [mLo, mHi); the others are skipped over, not visited. With
// wholeMinor, [mLo, mHi) is the minor range the line was made ready for.
template <typename Put>
void LineRasterizer::walk(const Prepared &line, int aLo, int aHi, int mLo, int mHi, bool wholeMinor,
                          Put put) const {
    using namespace linerasterizer_detail;
    const int aFirst = line.aFirst, binc = line.binc;
    int b = line.b;
    // The pixels of the line that fall in the window: a range of a, since b moves one way.
    std::int64_t from = line.from, to = line.to;
    if (!wholeMinor) {
        stepsWithin(b, binc, static_cast<std::int64_t>(mLo) * 65536,
                    static_cast<std::int64_t>(mHi) * 65536, from, to);
        to = std::min<std::int64_t>(to, std::int64_t(line.aEnd) - aFirst);
    }
    from = std::max<std::int64_t>(from, std::int64_t(aLo) - aFirst);
    to = std::min<std::int64_t>(to, std::int64_t(aHi) - aFirst);
    if (from >= to)
        return;
    int a = aFirst + static_cast<int>(from);
    const int end = aFirst + static_cast<int>(to);
    b = static_cast<int>(b + from * binc);

    if (patternLength_ == 0) {
        for (; a < end; ++a, b += binc)
            put(a, b >> 16);
        return;
    }
    const std::vector<int> &pattern = line.swapped ? reverse_ : pattern_;
    const int on = line.swapped ? 0 : 1;
    const int size = static_cast<int>(pattern.size());
    DashState dash = dashAt(line.swapped, line.dashOffset, from);
    if (!wholeDashes_) {
        // Dashes shorter than a pixel: one pixel at a time.
        for (; a < end; ++a, b += binc) {
            if (((dash.index + on) & 1) != 0)
                put(a, b >> 16);
            dash.offset += 64;
            if (dash.offset >= pattern[dash.index] && ++dash.index == size)
                dash.index = 0;
            while (dash.offset >= patternLength_)
                dash.offset -= patternLength_;
        }
        return;
    }
    // A dash at a time: each lasts whole pixels, and the offset crosses one end a pixel at most.
    // With every dash whole pixels long, each dash after the first lasts exactly its length: the
    // offset then stays as far past each dash's start as it was past a pixel's start at the first.
    while (a < end) {
        const int left = (pattern[dash.index] - dash.offset + 63) >> 6;
        const int n = std::min(left, end - a);
        if (((dash.index + on) & 1) != 0) {
            for (int k = 0; k < n; ++k, b += binc)
                put(a + k, b >> 16);
        } else {
            b = static_cast<int>(b + static_cast<std::int64_t>(n) * binc);
        }
        a += n;
        dash.offset += 64 * left;
        if (++dash.index == size) {
            dash.index = 0;
            dash.offset -= patternLength_;
        }
        if (!lengths_.empty())
            break;
    }
    if (a >= end)
        return;
    const std::vector<int> &lengths = line.swapped ? reverseLengths_ : lengths_;
    int k = dash.index;
    if (size == 2) {
        // A dash drawn and a gap, period after period.
        const bool firstOn = ((k + on) & 1) != 0;
        const int first = lengths[static_cast<std::size_t>(k)];
        const int period = first + lengths[static_cast<std::size_t>(k ^ 1)];
        const int skip = firstOn ? 0 : first;
        const int drawn = firstOn ? first : period - first;
        const int periodB = period * binc;
        const int skipB = skip * binc;
        if (drawn == 1) {
            // The dotted line: one pixel a period.
            for (; end - a >= period; a += period, b += periodB)
                put(a + skip, (b + skipB) >> 16);
        }
        for (; end - a >= period; a += period, b += periodB) {
            int bb = b + skipB;
            for (int j = 0; j < drawn; ++j, bb += binc)
                put(a + skip + j, bb >> 16);
        }
    }
    for (; a < end; k = k + 1 == size ? 0 : k + 1) {
        const int n = std::min(lengths[static_cast<std::size_t>(k)], end - a);
        if (((k + on) & 1) != 0) {
            for (int j = 0; j < n; ++j, b += binc)
                put(a + j, b >> 16);
        } else {
            b = static_cast<int>(b + static_cast<std::int64_t>(n) * binc);
        }
        a += n;
    }
}

template <typename Put>
void LineRasterizer::trace(int ix1, int iy1, int ix2, int iy2, const Window &window,
                           Put put) const {
    Prepared line;
    if (prepare(ix1, iy1, ix2, iy2, line))
        trace(line, window, put);
}

template <typename Put>
void LineRasterizer::trace(const Prepared &line, const Window &window, Put put) const {
    const int left = std::max(window.left, 0), right = std::min(window.right, width_);
    const int top = std::max(window.top, 0), bottom = std::min(window.bottom, height_);
    if (left >= right || top >= bottom)
        return;
    // Each pixel of the one-pixel line becomes across_ pixels from `before` ahead of it to `after`
    // behind it, on the minor axis; a single point becomes a square.
    const int before = (across_ - 1) / 2;
    const int after = across_ - 1 - before;
    switch (line.kind) {
    case Prepared::None:
        return;
    case Prepared::Point: {
        const int ix1 = line.aFirst, iy1 = line.b;
        const int y0 = std::max(iy1 - before, top), y1 = std::min(iy1 + after + 1, bottom);
        const int x0 = std::max(ix1 - before, left), x1 = std::min(ix1 + after + 1, right);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(x, y);
        return;
    }
    case Prepared::AlongY: {
        const bool whole = left == 0 && right == width_;
        if (across_ == 1) {
            walk(line, top, bottom, left, right, whole, [put](int y, int x) { put(x, y); });
        } else {
            walk(line, top, bottom, left - after, right + before, whole,
                 [put, left, right, before, after](int y, int x) {
                     const int k1 = std::min(x + after + 1, right);
                     for (int k = std::max(x - before, left); k < k1; ++k)
                         put(k, y);
                 });
        }
        return;
    }
    case Prepared::AlongX: {
        const bool whole = top == 0 && bottom == height_;
        if (across_ == 1) {
            walk(line, left, right, top, bottom, whole, [put](int x, int y) { put(x, y); });
        } else {
            walk(line, left, right, top - after, bottom + before, whole,
                 [put, top, bottom, before, after](int x, int y) {
                     const int k1 = std::min(y + after + 1, bottom);
                     for (int k = std::max(y - before, top); k < k1; ++k)
                         put(x, k);
                 });
        }
        return;
    }
    }
}
