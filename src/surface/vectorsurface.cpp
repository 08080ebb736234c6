// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/vectorsurface.h"

#include "surface/clipsegment.h"
#include "surface/palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

VectorSurface::VectorSurface(QPainter &painter, QRgb foreground, const QRectF &view)
    : painter_(painter), foreground_(foreground), view_(view) {
    updateMapping();
}

void VectorSurface::setSize(QSize clientArea) {
    // A width of zero would make the default scale zero too, and the mapping 0 / 0.
    size_ = clientArea.expandedTo(QSize(1, 1));
    updateMapping();
}

// Must run after a change of size or scale, since drawing uses the stored factors. With 640 pixels
// over 9600 units the factor is 1/15, so x = 4800 lands at 320. A zero scale makes it infinite,
// and point() and line() drop the non-finite coordinates that result.
void VectorSurface::updateMapping() {
    perUnitX_ = size_.width() / static_cast<double>(scaleWidth());
    perUnitY_ = size_.height() / static_cast<double>(scaleHeight());
}

void VectorSurface::setPenWidth(int width) {
    penWidth_ = std::max(1, width);
}

void VectorSurface::setPenStyle(PenStyle style) {
    penStyle_ = style;
}

// Touches the painter only when the fill differs from the last dot's. line() resets brush_ because
// it leaves its own pen and no fill; a change made to the painter elsewhere between dots would go
// unnoticed here.
void VectorSurface::useBrush(QRgb colour) {
    if (brush_ == colour)
        return;
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(QColor::fromRgb(colour));
    brush_ = colour;
}

void VectorSurface::point(float x, float y, int colour) {
    const double px = static_cast<double>(x) * perUnitX_;
    const double py = static_cast<double>(y) * perUnitY_;
    if (!std::isfinite(px) || !std::isfinite(py))
        return;
    const double w = penWidth_;
    const QRectF dot(px - w / 2, py - w / 2, w, w);
    if (!dot.intersects(view_))
        return;
    useBrush(paletteColour(colour));
    painter_.drawRect(dot);
    ++shapes_;
}

// A pen of width 1 keeps its style, dotted with the screen's pattern (one pixel drawn, two left);
// a wider pen draws solid, its ends squared.
void VectorSurface::line(float x1, float y1, float x2, float y2, std::optional<int> colour) {
    QPointF a(static_cast<double>(x1) * perUnitX_, static_cast<double>(y1) * perUnitY_);
    QPointF b(static_cast<double>(x2) * perUnitX_, static_cast<double>(y2) * perUnitY_);
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) ||
        !std::isfinite(b.y()))
        return;
    const double reach = penWidth_;
    // The margin keeps a line outside the view whose stroke reaches in, and hides the square caps
    // of cut ends: at width 4 the cut lies 4 pixels out and the cap extends 2.
    const QRectF within = view_.adjusted(-reach, -reach, reach, reach);
    double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
    if (!clipSegment(ax, ay, bx, by, within.left(), within.top(), within.right(), within.bottom()))
        return;
    a = QPointF(ax, ay);
    b = QPointF(bx, by);
    const bool dotted = penWidth_ == 1 && penStyle_ == PenStyle::Dotted;
    const QColor c = QColor::fromRgb(colour ? paletteColour(*colour) : foreground_);
    // Square caps would lengthen each dot by half a pixel at both ends, making two pixels drawn
    // and one left.
    painter_.setPen(QPen(c, penWidth_, dotted ? Qt::DotLine : Qt::SolidLine,
                         dotted ? Qt::FlatCap : Qt::SquareCap, Qt::MiterJoin));
    painter_.setBrush(Qt::NoBrush);
    brush_.reset();
    QPainterPath path(a);
    path.lineTo(b);
    painter_.drawPath(path);
    ++shapes_;
}

// Paints over the view; the count of shapes carries on.
void VectorSurface::clear() {
    painter_.fillRect(view_, Qt::white);
    brush_.reset();
}
