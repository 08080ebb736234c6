// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/scaledsurface.h"

#include <QRectF>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <optional>

class QPainter;

// The drawing surface as vector shapes on a painter, an SVG generator's: the user scale spans a
// client area of logical pixels, a dot is a square the pen's width across centred where the
// coordinates put it, a line a path in the pen's width, dotted as on screen at width 1, and one
// along a row or a column of pixels on the pixels the screen gives it. Colours
// are the palette's, the foreground the one given, the background white. Only what reaches into
// the view (in logical pixels) is painted, and lines are cut to it.
class VectorSurface final : public ScaledSurface {
public:
    VectorSurface(QPainter &painter, QRgb foreground, const QRectF &view);

    void setSize(QSize clientArea);

    void setPenWidth(int width) override;
    void setPenStyle(PenStyle style) override;
    void point(float x, float y, int colour) override;
    void line(float x1, float y1, float x2, float y2,
              std::optional<int> colour = std::nullopt) override;
    void clear() override;

    // How many dots and lines were painted.
    std::uint64_t shapes() const { return shapes_; }

private:
    QSize scaleArea() const override { return size_; }
    void scaleChanged() override { updateMapping(); }
    void updateMapping();
    void useBrush(QRgb colour);

    QPainter &painter_;
    QRgb foreground_;
    QRectF view_;
    QSize size_{1, 1};
    double perUnitX_ = 1, perUnitY_ = 1;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    std::optional<QRgb> brush_; // the painter's fill, kept while dots of one colour follow
    std::uint64_t shapes_ = 0;
};
