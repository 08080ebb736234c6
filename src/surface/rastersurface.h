// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/linerasterizer.h"
#include "surface/surface.h"

#include <QImage>
#include <QList>
#include <QRegion>
#include <QSize>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

// How a raster surface turns user coordinates into the picture's pixels: the scale, the picture's
// size and the one-pixel line of the pen's style. A copy reads nothing of the surface, so the same
// pixels can be worked out in any thread while the surface goes on.
struct RasterGeometry {
    double pixelsPerUnitX = 0;
    double pixelsPerUnitY = 0;
    int width = 0, height = 0; // the picture's
    LineRasterizer line;

    // The top-left pixel of the dot w pixels across that holds (x, y); false when (x, y) is too
    // far out, or not finite, to be drawn.
    bool dotCorner(float x, float y, int w, int &left, int &top) const;
    // The whole-pixel ends of a line from (x1, y1) to (x2, y2), brought in from far outside;
    // false when nothing of it can show.
    bool lineEnds(float x1, float y1, float x2, float y2, QPoint &from, QPoint &to) const;

    // Calls put(x, y) for each pixel of the dot w pixels across at (x, y) inside the picture.
    template <typename Put> void dot(float x, float y, int w, Put put) const {
        int left = 0, top = 0;
        if (dotCorner(x, y, w, left, top))
            square(left, top, w, put);
    }
    // Calls put(x, y) for each pixel inside the picture of the square w pixels across from
    // (left, top).
    template <typename Put> void square(int left, int top, int w, Put put) const {
        const int x0 = std::max(left, 0), x1 = std::min(left + w, width);
        const int y0 = std::max(top, 0), y1 = std::min(top + w, height);
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px)
                put(px, py);
    }
    // Calls put(x, y) for each pixel of the one-pixel line inside the picture.
    template <typename Put>
    void onePixelLine(float x1, float y1, float x2, float y2, Put put) const {
        QPoint from, to;
        if (lineEnds(x1, y1, x2, y2, from, to))
            line.trace(from.x(), from.y(), to.x(), to.y(), put);
    }
};

// The drawing surface as a picture with no window: the user scale, the pen, points, lines and
// clear, over a client area whose size it is told.
//
// The picture holds one byte a pixel, an index into the background colour, the 16 palette colours
// and the foreground colour, the only ones the plots use. A retained picture keeps everything
// drawn on it whatever the client area's size later: it grows with the largest client area so far
// and never shrinks, so a window made smaller and then larger again shows all of it. A picture
// that is not retained is the client area's size and starts blank at each resize.
class RasterSurface final : public Surface {
public:
    enum class Memory { Retained, NotRetained };

    RasterSurface(Memory memory, QRgb background, QRgb foreground);

    // The client area, in logical pixels, that the user scale spans.
    void setSize(QSize clientArea);
    QSize size() const { return size_; }

    void selectUnit(Unit unit) override;
    void setScaleWidth(float width) override;
    void setScaleHeight(float height) override;
    float scaleWidth() const override;
    float scaleHeight() const override;
    void setPenWidth(int width) override;
    void setPenStyle(PenStyle style) override;
    void point(float x, float y, int colour) override;
    void line(float x1, float y1, float x2, float y2,
              std::optional<int> colour = std::nullopt) override;
    void clear() override;

    int penWidth() const { return penWidth_; }
    PenStyle penStyle() const { return penStyle_; }
    bool isRetained() const { return memory_ == Memory::Retained; }
    QRgb background() const { return table_.front(); }
    QRgb foreground() const { return table_.back(); }

    // The client area's part of the picture, as an image whose pixel() gives each pixel's colour.
    QImage image() const;
    // The whole picture, which a retained surface may hold beyond the client area.
    const QImage &picture() const { return picture_; }
    // Paints the region, in client-area pixels, in the background colour.
    void wipe(const QRegion &region);

    // How coordinates become pixels now, with the one-pixel line of the pen's style.
    RasterGeometry geometry() const;
    // Paints each pixel of the area (picture pixels) for which colourAt(x, y) gives a palette
    // colour, leaving those for which it gives -1.
    template <typename ColourAt> void overwrite(const QRect &area, ColourAt colourAt) {
        const QRect r = area & picture_.rect();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            uchar *row = bits_ + y * stride_;
            for (int x = r.left(); x <= r.right(); ++x) {
                const int colour = colourAt(x, y);
                if (colour >= 0)
                    row[x] = storedIndex(colour);
            }
        }
        if (!r.isEmpty())
            touched();
    }

    // Called at the first change of the picture after the last call of changesShown(), so that
    // whoever shows the picture repaints once for all the drawing of a handler.
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }
    void changesShown() { changed_ = false; }

private:
    static constexpr uchar kBackground = 0;
    static constexpr uchar kForeground = 17;
    static uchar storedIndex(int colour);

    void updateMapping();
    LineRasterizer &onePixelLine() { return penStyle_ == PenStyle::Dotted ? dotted_ : solid_; }
    const LineRasterizer &onePixelLine() const {
        return penStyle_ == PenStyle::Dotted ? dotted_ : solid_;
    }
    void makePicture(QSize size);
    void wideLine(QPoint from, QPoint to, uchar index);
    void touched() {
        if (!changed_) {
            changed_ = true;
            if (listener_)
                listener_();
        }
    }

    Memory memory_;
    QList<QRgb> table_; // index to colour
    QImage picture_;
    uchar *bits_ = nullptr; // the picture's pixels, rows stride_ bytes apart
    qsizetype stride_ = 0;
    QSize size_;
    RasterGeometry geometry_; // the scale kept in step with the client area and the scale
    std::optional<float> scaleWidth_;
    std::optional<float> scaleHeight_;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    LineRasterizer solid_;
    LineRasterizer dotted_;
    std::array<QImage, 2> masks_; // where a wide line falls, drawn by the painter
    bool changed_ = false;
    std::function<void()> listener_;
};
