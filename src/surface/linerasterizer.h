// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <vector>

// Writes one-pixel-wide lines straight into the pixels of an 8-bit picture, the same pixels that
// QPainter's raster engine sets for an aliased, one-pixel pen with square caps drawn from one
// whole-pixel point to another, solid or with a dash pattern (in pen widths, as QPen::dashPattern
// gives it). Qt's own path blends pixel by pixel through its span machinery, which makes a long
// line cost about 20 ns a pixel; this one costs a few.
class LineRasterizer {
public:
    // An empty pattern draws solid.
    explicit LineRasterizer(const std::vector<double> &dashes = {});

    // The picture's pixels, rows stride bytes apart.
    void setTarget(uchar *bits, qsizetype stride, int width, int height) {
        bits_ = bits;
        stride_ = stride;
        width_ = width;
        height_ = height;
    }
    void draw(int x1, int y1, int x2, int y2, uchar colour);

private:
    bool clip(double &x1, double &y1, double &x2, double &y2) const;
    template <typename Put> void walk(int a1, int b1, int a2, int b2, Put put) const;
    void put(int x, int y, uchar colour) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_)
            bits_[y * stride_ + x] = colour;
    }

    uchar *bits_ = nullptr;
    qsizetype stride_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<int> pattern_, reverse_;
    int patternLength_ = 0;
};
