// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/linerasterizer.h"
#include "surface/surface.h"

#include <QImage>
#include <QList>
#include <QRegion>
#include <QSize>

#include <array>
#include <functional>
#include <optional>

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

    // The client area's part of the picture, as an image whose pixel() gives each pixel's colour.
    QImage image() const;
    // The whole picture, which a retained surface may hold beyond the client area.
    const QImage &picture() const { return picture_; }
    // Paints the region, in client-area pixels, in the background colour.
    void wipe(const QRegion &region);

    // Called at the first change of the picture after the last call of changesShown(), so that
    // whoever shows the picture repaints once for all the drawing of a handler.
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }
    void changesShown() { changed_ = false; }

private:
    static constexpr uchar kBackground = 0;
    static constexpr uchar kForeground = 17;
    static uchar storedIndex(int colour);

    void updateMapping();
    void makePicture(QSize size);
    void fillSquare(int left, int top, int width, uchar index);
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
    double pixelsPerUnitX_ = 0; // client area over scale, kept in step with both
    double pixelsPerUnitY_ = 0;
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
