// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/linerasterizer.h"
#include "surface/scaledsurface.h"

#include <QImage>
#include <QList>
#include <QRegion>
#include <QSize>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>

// How a raster surface turns user coordinates into the picture's pixels: the scale, the picture's
// size, how many pixels a pen is across and the line of pen width 1 in the pen's style. A copy
// reads nothing of the surface, so the same pixels can be worked out in any thread while the
// surface goes on.
struct RasterGeometry {
    double pixelsPerUnitX = 0; // picture (device) pixels
    double pixelsPerUnitY = 0;
    int width = 0, height = 0; // the picture's
    double ratio = 1;          // picture pixels per logical pixel
    LineRasterizer line;       // the line of pen width 1, across(1) pixels wide

    // The picture pixels that a pen of the given width, in logical pixels, is across: the width
    // times the ratio, rounded, at least 1. The same for every dot and line of that pen.
    int across(int penWidth) const { return acrossAt(penWidth, ratio); }
    static int acrossAt(int penWidth, double ratio) {
        return std::max(1, qRound(penWidth * ratio));
    }

    // The top-left pixel of the dot w picture pixels across that holds (x, y); false when (x, y)
    // is too far out, or not finite, to be drawn.
    bool dotCorner(float x, float y, int w, int &left, int &top) const {
        const double px = static_cast<double>(x) * pixelsPerUnitX;
        const double py = static_cast<double>(y) * pixelsPerUnitY;
        constexpr double limit = 1e6;
        if (!(px > -limit && px < limit && py > -limit && py < limit))
            return false;
        // floor(), for values this far inside the int range, without a call into the maths
        // library.
        const int ix = static_cast<int>(px), iy = static_cast<int>(py);
        left = (px < ix ? ix - 1 : ix) - (w - 1) / 2;
        top = (py < iy ? iy - 1 : iy) - (w - 1) / 2;
        return true;
    }
    // The dots w picture pixels across whose corner floor(p) - h, h = (w - 1) / 2, lies whole
    // inside a picture of the given size, as nearly every dot of a plot does: h <= p < size - w +
    // h + 1 in picture pixels on each axis. There p >= 0, so that the corner is the conversion's
    // truncation: one test on each axis and no floor() for those. The others go by dotCorner().
    struct WholeDots {
        WholeDots(int w, int width, int height)
            : half((w - 1) / 2), fromX(half), toX(static_cast<double>(width - w + half + 1)),
              fromY(half), toY(static_cast<double>(height - w + half + 1)) {}
        bool hold(double px, double py) const {
            return px >= fromX && px < toX && py >= fromY && py < toY;
        }
        int cornerOf(double p) const { return static_cast<int>(p) - half; }
        int half;
        double fromX, toX, fromY, toY;
    };
    // The whole-pixel ends of a line from (x1, y1) to (x2, y2), brought in from far outside;
    // false when nothing of it can show.
    bool lineEnds(float x1, float y1, float x2, float y2, QPoint &from, QPoint &to) const;

    // Calls put(x, y) for each pixel inside the picture of the line of pen width 1, or of those
    // inside the window too.
    template <typename Put> void thinLine(float x1, float y1, float x2, float y2, Put put) const {
        thinLine(x1, y1, x2, y2, LineRasterizer::Window{}, put);
    }
    template <typename Put>
    void thinLine(float x1, float y1, float x2, float y2, const LineRasterizer::Window &window,
                  Put put) const {
        QPoint from, to;
        if (lineEnds(x1, y1, x2, y2, from, to))
            line.trace(from.x(), from.y(), to.x(), to.y(), window, put);
    }
};

// What writes a raster surface's pixels from other threads while the surface goes on.
class PictureWriter {
public:
    // Each returns once none of the writer's writes is under way, and none begins until the
    // matching release(), or, after holdUntilIdle(), until the event loop turns again.
    virtual void hold() = 0;
    virtual void release() = 0;
    virtual void holdUntilIdle() = 0;

protected:
    ~PictureWriter() = default;
};

// Where a picture's pixels are: rows stride bytes apart.
struct PicturePixels {
    uchar *bits = nullptr;
    qsizetype stride = 0;
    int width = 0, height = 0;
};

// Fills the square w pixels across from (left, top), cut to the window of rows top to bottom - 1
// and columns 0 to right - 1, with one value: a row at a time, nothing asked of each pixel.
inline void fillSquare(const PicturePixels &pixels, int left, int top, int w, int right,
                       int rowsFrom, int rowsTo, uchar value) {
    const int x0 = std::max(left, 0), x1 = std::min(left + w, right);
    const int y0 = std::max(top, rowsFrom), y1 = std::min(top + w, rowsTo);
    if (x0 >= x1)
        return;
    const int n = x1 - x0;
    uchar *row = pixels.bits + y0 * pixels.stride + x0;
    if (n <= 4) {
        // The usual dot, three pixels across: no call to memset for a few bytes.
        for (int y = y0; y < y1; ++y, row += pixels.stride) {
            row[0] = value;
            row[n > 1 ? 1 : 0] = value;
            row[n > 2 ? 2 : 0] = value;
            row[n > 3 ? 3 : 0] = value;
        }
        return;
    }
    for (int y = y0; y < y1; ++y, row += pixels.stride)
        std::memset(row, value, static_cast<std::size_t>(n));
}

// The usual dot, three pixels across, whole inside the picture at (left, top): written straight,
// from the picture's address and stride as the caller holds them, the dot's stores could
// otherwise be theirs.
Q_ALWAYS_INLINE void fillDot3(uchar *bits, qsizetype stride, int left, int top, uchar value) {
    uchar *row = bits + top * stride + left;
    row[0] = row[1] = row[2] = value;
    row[stride] = row[stride + 1] = row[stride + 2] = value;
    row[2 * stride] = row[2 * stride + 1] = row[2 * stride + 2] = value;
}

// The same as fillSquare(), the usual dot three pixels across and whole inside written straight,
// where it is drawn: no call for each dot.
Q_ALWAYS_INLINE void fillDot(const PicturePixels &pixels, int left, int top, int w, int right,
                             int rowsFrom, int rowsTo, uchar value) {
    if (w == 3 && static_cast<unsigned>(left) <= static_cast<unsigned>(right - 3) &&
        top >= rowsFrom && top <= rowsTo - 3) {
        fillDot3(pixels.bits, pixels.stride, left, top, value);
        return;
    }
    fillSquare(pixels, left, top, w, right, rowsFrom, rowsTo, value);
}

// The drawing surface as a picture with no window: the user scale, the pen, points, lines and
// clear, over a client area whose size it is told.
//
// The picture holds one byte a pixel, an index into the background colour, the 16 palette colours
// and the foreground colour, the only ones the plots use. A retained picture keeps everything
// drawn on it whatever the client area's size later: it grows with the largest client area so far
// and never shrinks, so a window made smaller and then larger again shows all of it. A picture
// that is not retained is the client area's size and starts blank at each resize.
//
// The picture is in the screen's own pixels: a client area of w x h logical pixels at a device
// pixel ratio r (a desktop scaled to r x 100 %) is round(w r) x round(h r) pixels, as the window's
// backing store, and the user scale spans them. A pen n logical pixels wide is round(n r) pixels
// across (at least 1) for every dot and line, and the dotted pattern's dots and gaps are the same
// rounding times their length at ratio 1, so that what is drawn keeps its size on the screen; at
// ratio 1 the picture is exactly as it always was.
//
// A retained picture whose ratio changes keeps what it holds, redrawn pixel for pixel at the new
// ratio (each new pixel takes the colour of the old one under its centre); what is drawn from then
// on is drawn at the new ratio. One that is not retained starts blank, as at a resize. Its owner,
// told of the change, may draw it anew from what it was drawn from (restart()).
class RasterSurface final : public ScaledSurface {
public:
    enum class Memory { Retained, NotRetained };

    RasterSurface(Memory memory, QRgb background, QRgb foreground);

    // The client area, in logical pixels, that the user scale spans.
    void setSize(QSize clientArea);
    QSize size() const { return size_; }
    // Picture pixels per logical pixel, 1 at first. While a long run holds the surface (see
    // holdRatio()), a new ratio waits for its end.
    void setDevicePixelRatio(qreal ratio);
    qreal devicePixelRatio() const { return ratio_; }
    // The client area in picture pixels.
    QSize deviceSize() const { return device_; }
    // The picture pixels that a rectangle of logical pixels covers, whole or in part.
    QRect toDevice(const QRect &logical) const;

    // Called once a retained picture has taken a new ratio, rescaled: its owner may draw it anew.
    void setRatioListener(std::function<void()> listener) { ratioListener_ = std::move(listener); }
    // Blank at the ratio it has, the client area's size, to be drawn anew.
    void restart();
    // Takes back a picture this surface held at this ratio (what restart() dropped), as it was.
    void restore(const QImage &picture);
    bool ratioHeld() const { return holds_ > 0; }

    // A run that draws from a copy of the geometry holds the ratio until it ends; a change asked
    // for meanwhile is made then.
    void holdRatio() { ++holds_; }
    void releaseRatio();

    // What writes the picture's pixels from other threads, as a long run does: the surface holds
    // it while it reads or changes its picture itself. Null: none.
    void setWriter(PictureWriter *writer) { writer_ = writer; }
    // The picture's pixels as they are now, for such a writer (which asks again after each hold:
    // a picture that grows moves).
    PicturePixels pixels() const { return {bits_, stride_, picture_.width(), picture_.height()}; }
    // What a writer drew in the area (picture pixels) is to be shown.
    void drawnElsewhere(const QRect &area) {
        if (!changed_ && listener_ && !area.isEmpty())
            listener_(area);
    }

    void setPenWidth(int width) override;
    void setPenStyle(PenStyle style) override;
    void point(float x, float y, int colour) override;
    void line(float x1, float y1, float x2, float y2,
              std::optional<int> colour = std::nullopt) override;
    void clear() override;

    int penWidth() const { return penWidth_; }
    PenStyle penStyle() const { return penStyle_; }
    RasterSurface *asRaster() override { return this; }
    bool isRetained() const { return memory_ == Memory::Retained; }
    QRgb background() const { return table_.front(); }
    QRgb foreground() const { return table_.back(); }

    // The client area's part of the picture, as an image whose pixel() gives each pixel's colour,
    // in picture pixels, with the device pixel ratio set on it.
    QImage image() const;
    // The whole picture, which a retained surface may hold beyond the client area. A writer is
    // held until the event loop turns.
    const QImage &picture() const {
        if (writer_ != nullptr)
            writer_->holdUntilIdle();
        return picture_;
    }
    QSize pictureSize() const { return picture_.size(); }
    // A part of the picture, copied.
    QImage copy(const QRect &part) const {
        const Held held(*this);
        return picture_.copy(part);
    }
    // Paints the picture pixels under the region, in logical client-area pixels, in the
    // background colour.
    void wipe(const QRegion &region);

    // How coordinates become pixels now, with the line of pen width 1 in the pen's style.
    RasterGeometry geometry() const;
    // Paints each pixel of the area (picture pixels) for which colourAt(x, y) gives a palette
    // colour, leaving those for which it gives -1.
    template <typename ColourAt> void overwrite(const QRect &area, ColourAt colourAt) {
        const Held held(*this);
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

    // True while the picture could not be made at the size or ratio last asked for, for want of
    // memory: the picture stays as it was, and what would fall outside it is not drawn. The
    // listener is called when that begins.
    bool pictureShort() const { return short_; }
    void setShortListener(std::function<void()> listener) { shortListener_ = std::move(listener); }

    // The value a pixel of the picture holds for a palette colour.
    static uchar storedIndex(int colour);

    // Called with the whole picture at its first change after the last call of changesShown(),
    // so that whoever shows the picture repaints once for all the drawing of a handler; and, until
    // then, with the picture pixels a writer drew each time it tells of some.
    void setChangeListener(std::function<void(const QRect &)> listener) {
        listener_ = std::move(listener);
    }
    void changesShown() { changed_ = false; }

private:
    static constexpr uchar kBackground = 0;
    static constexpr uchar kForeground = 17;

    QSize scaleArea() const override { return size_; }
    void scaleChanged() override { updateMapping(); }
    void updateMapping();
    LineRasterizer &thinLine() { return penStyle_ == PenStyle::Dotted ? dotted_ : solid_; }
    const LineRasterizer &thinLine() const {
        return penStyle_ == PenStyle::Dotted ? dotted_ : solid_;
    }
    QImage blankPicture(QSize size) const;
    void makePicture(QSize size);
    // Takes the new picture, or, when it could not be made (null), keeps the one there is.
    void adopt(QImage picture);
    void makeLines();
    void applyRatio(qreal ratio);
    void wideLine(QPoint from, QPoint to, int across, uchar index);
    // The writer held for as long as this lives.
    struct Held {
        explicit Held(const RasterSurface &surface) : writer(surface.writer_) {
            if (writer != nullptr)
                writer->hold();
        }
        ~Held() {
            if (writer != nullptr)
                writer->release();
        }
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        PictureWriter *writer;
    };
    void touched() {
        if (!changed_) {
            changed_ = true;
            if (listener_)
                listener_(picture_.rect());
        }
    }

    Memory memory_;
    QList<QRgb> table_; // index to colour
    QImage picture_;
    uchar *bits_ = nullptr; // the picture's pixels, rows stride_ bytes apart
    qsizetype stride_ = 0;
    QSize size_;   // logical pixels
    QSize device_; // picture pixels
    qreal ratio_ = 1;
    std::optional<qreal> pendingRatio_;
    int holds_ = 0;
    RasterGeometry geometry_; // the scale kept in step with the client area and the scale
    int penWidth_ = 1;
    int penAcross_ = 1; // picture pixels
    PenStyle penStyle_ = PenStyle::Solid;
    LineRasterizer solid_;
    LineRasterizer dotted_;
    std::array<QImage, 2> masks_; // where a wide line falls, drawn by the painter
    bool changed_ = false;
    std::function<void(const QRect &)> listener_;
    PictureWriter *writer_ = nullptr;
    bool short_ = false;
    std::function<void()> shortListener_;
    std::function<void()> ratioListener_;
};
