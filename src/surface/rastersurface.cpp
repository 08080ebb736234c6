// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/rastersurface.h"

#include "platform/outwards.h"
#include "surface/clipsegment.h"
#include "surface/palette.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// floor() for values well inside the int range, without a call into the maths library.
int floorToInt(double v) {
    const int i = static_cast<int>(v);
    return v < i ? i - 1 : i;
}

// The dotted pattern for a line `across` pixels wide: the painter's, in pen widths, times the
// width, so that dots and gaps keep their shape.
std::vector<double> dotPattern(int across = 1) {
    const QList<qreal> dashes = QPen(Qt::black, 1, Qt::DotLine).dashPattern();
    std::vector<double> pattern(dashes.begin(), dashes.end());
    for (double &d : pattern)
        d *= across;
    return pattern;
}
} // namespace

RasterSurface::RasterSurface(Memory memory, QRgb background, QRgb foreground)
    : memory_(memory), dotted_(dotPattern()) {
    table_ << background;
    table_.append(QList<QRgb>(kPalette.begin(), kPalette.end()));
    table_ << foreground;
    setSize(QSize(1, 1));
}

uchar RasterSurface::storedIndex(int colour) {
    return static_cast<uchar>(paletteIndex(colour) + 1);
}

void RasterSurface::setSize(QSize clientArea) {
    const Held held(*this);
    const QSize size = clientArea.expandedTo(QSize(1, 1));
    if (size == size_ && !picture_.isNull())
        return;
    size_ = size;
    // Rounded as Qt rounds a window's backing store.
    device_ = (size * ratio_).expandedTo(QSize(1, 1));
    if (!isRetained())
        makePicture(device_);
    else if (device_.width() > picture_.width() || device_.height() > picture_.height())
        makePicture(device_.expandedTo(picture_.size()));
    updateMapping();
}

// Null when there is not memory enough for it.
QImage RasterSurface::blankPicture(QSize size) const {
    QImage made(size, QImage::Format_Indexed8);
    if (made.isNull())
        return made;
    made.setColorTable(table_);
    made.fill(kBackground);
    return made;
}

// A new picture of the given size, blank but for what a retained surface held.
void RasterSurface::makePicture(QSize size) {
    QImage made = blankPicture(size);
    if (isRetained() && !picture_.isNull() && !made.isNull()) {
        const int w = std::min(picture_.width(), size.width());
        for (int y = 0; y < std::min(picture_.height(), size.height()); ++y)
            std::memcpy(made.scanLine(y), picture_.constScanLine(y), static_cast<size_t>(w));
    }
    adopt(std::move(made));
}

void RasterSurface::adopt(QImage picture) {
    if (picture.isNull() && !picture_.isNull()) {
        if (!short_) {
            short_ = true;
            if (shortListener_)
                shortListener_();
        }
        return;
    }
    short_ = false;
    picture_ = std::move(picture);
    bits_ = picture_.bits();
    stride_ = picture_.bytesPerLine();
    solid_.setTarget(bits_, stride_, picture_.width(), picture_.height());
    dotted_.setTarget(bits_, stride_, picture_.width(), picture_.height());
    geometry_.width = picture_.width();
    geometry_.height = picture_.height();
    touched();
}

// The lines of pen width 1 at the ratio's width, and the pen's width in picture pixels.
void RasterSurface::makeLines() {
    const int across = RasterGeometry::acrossAt(1, ratio_);
    solid_ = LineRasterizer({}, across);
    dotted_ = LineRasterizer(dotPattern(across), across);
    solid_.setTarget(bits_, stride_, picture_.width(), picture_.height());
    dotted_.setTarget(bits_, stride_, picture_.width(), picture_.height());
    geometry_.ratio = ratio_;
    penAcross_ = geometry_.across(penWidth_);
}

void RasterSurface::setDevicePixelRatio(qreal ratio) {
    if (!(ratio > 0 && std::isfinite(ratio)))
        return;
    if (holds_ > 0) {
        pendingRatio_ = ratio;
        return;
    }
    applyRatio(ratio);
}

void RasterSurface::releaseRatio() {
    if (holds_ == 0 || --holds_ > 0 || !pendingRatio_)
        return;
    const qreal ratio = *pendingRatio_;
    pendingRatio_.reset();
    applyRatio(ratio);
}

void RasterSurface::applyRatio(qreal ratio) {
    if (ratio == ratio_)
        return;
    const Held held(*this);
    const qreal old = ratio_;
    ratio_ = ratio;
    device_ = (size_ * ratio_).expandedTo(QSize(1, 1));
    makeLines();
    if (!isRetained()) {
        makePicture(device_);
    } else {
        // What the picture holds, at the new ratio: each new pixel the old one under its centre.
        const QSize scaled = (picture_.size() * (ratio / old)).expandedTo(device_);
        QImage made = blankPicture(scaled);
        if (made.isNull()) {
            adopt(std::move(made));
            updateMapping();
            return;
        }
        std::vector<int> fromX(static_cast<size_t>(scaled.width()));
        for (int x = 0; x < scaled.width(); ++x)
            fromX[static_cast<size_t>(x)] =
                std::min(picture_.width() - 1, floorToInt((x + 0.5) * old / ratio));
        for (int y = 0; y < scaled.height(); ++y) {
            const int fromY = std::min(picture_.height() - 1, floorToInt((y + 0.5) * old / ratio));
            const uchar *from = picture_.constScanLine(fromY);
            uchar *to = made.scanLine(y);
            for (int x = 0; x < scaled.width(); ++x)
                to[x] = from[fromX[static_cast<size_t>(x)]];
        }
        adopt(std::move(made));
    }
    updateMapping();
}

QRect RasterSurface::toDevice(const QRect &logical) const {
    if (ratio_ == 1.0 || logical.isEmpty())
        return logical;
    return roundedOutwards(logical, [this](int edge) { return edge * ratio_; });
}

// The user scale spans the client area's picture pixels.
void RasterSurface::updateMapping() {
    geometry_.pixelsPerUnitX = device_.width() / static_cast<double>(scaleWidth());
    geometry_.pixelsPerUnitY = device_.height() / static_cast<double>(scaleHeight());
}

RasterGeometry RasterSurface::geometry() const {
    RasterGeometry g = geometry_;
    g.line = thinLine();
    return g;
}

bool RasterGeometry::lineEnds(float x1, float y1, float x2, float y2, QPoint &from,
                              QPoint &to) const {
    double ax = static_cast<double>(x1) * pixelsPerUnitX;
    double ay = static_cast<double>(y1) * pixelsPerUnitY;
    double bx = static_cast<double>(x2) * pixelsPerUnitX;
    double by = static_cast<double>(y2) * pixelsPerUnitY;
    if (!(std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by)))
        return false;
    // Ends far outside are first brought in, in double precision, so that only whole-pixel
    // coordinates well inside the int range are rasterized; nearer ones are left exactly where
    // they are, for the rasterizer clips them itself.
    constexpr double far = 1e6;
    if (std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by)}) > far &&
        !clipSegment(ax, ay, bx, by, -far, -far, far, far))
        return false;
    from = QPoint(floorToInt(ax), floorToInt(ay));
    to = QPoint(floorToInt(bx), floorToInt(by));
    return true;
}

void RasterSurface::setPenWidth(int width) {
    penWidth_ = std::max(1, width);
    penAcross_ = geometry_.across(penWidth_);
}

void RasterSurface::setPenStyle(PenStyle style) {
    penStyle_ = style;
}

// A square of the pen width on the pixel that holds (x, y), written straight into the picture.
// This is the plot's inner loop: one range test also refuses values that are not finite, and the
// usual dot at ratio 1, three pixels wide and wholly inside the picture, is written without
// further tests.
void RasterSurface::point(float x, float y, int colour) {
    const int w = penAcross_;
    int left = 0, top = 0;
    if (!geometry_.dotCorner(x, y, w, left, top))
        return;
    const Held held(*this);
    const uchar index = storedIndex(colour);
    if (w == 3 && static_cast<unsigned>(left) <= unsigned(picture_.width() - 3) &&
        static_cast<unsigned>(top) <= unsigned(picture_.height() - 3)) {
        uchar *p = bits_ + top * stride_ + left;
        p[0] = p[1] = p[2] = index;
        p += stride_;
        p[0] = p[1] = p[2] = index;
        p += stride_;
        p[0] = p[1] = p[2] = index;
    } else {
        fillSquare(pixels(), left, top, w, picture_.width(), 0, picture_.height(), index);
    }
    touched();
}

// Lines of pen width 1, the level lines among them, are written straight into the picture: at
// ratio 1 by the same rule as the painter's one-pixel lines, at higher ratios as that line
// stretched across to the pen's picture pixels, dotted or solid. Wider pens are drawn by the
// painter.
void RasterSurface::line(float x1, float y1, float x2, float y2, std::optional<int> colour) {
    QPoint from, to;
    if (!geometry_.lineEnds(x1, y1, x2, y2, from, to))
        return;
    const Held held(*this);
    const uchar index = colour ? storedIndex(*colour) : kForeground;
    if (penWidth_ == 1)
        thinLine().draw(from.x(), from.y(), to.x(), to.y(), index);
    else
        wideLine(from, to, penAcross_, index);
    touched();
}

// A wider pen draws solid whatever the style. The painter draws the line's coverage, `across`
// pixels wide, into a mask over the part of the picture the line can touch, and the covered pixels
// take the colour.
void RasterSurface::wideLine(QPoint from, QPoint to, int across, uchar index) {
    const int reach = across + 2;
    const QRect box =
        QRect(from, to).normalized().adjusted(-reach, -reach, reach, reach) & picture_.rect();
    if (box.isEmpty())
        return;
    // The axes come in pairs, one across and one down: a mask of each size is kept.
    QImage *mask = nullptr;
    for (QImage &kept : masks_) {
        if (kept.size() == box.size())
            mask = &kept;
    }
    if (mask == nullptr) {
        std::swap(masks_[0], masks_[1]);
        masks_[0] = QImage(box.size(), QImage::Format_Alpha8);
        mask = &masks_[0];
    }
    mask->fill(0);
    {
        QPainter p(mask);
        p.setPen(QPen(Qt::black, across, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.translate(-box.left(), -box.top());
        p.setClipRect(box);
        p.drawLine(from, to);
    }
    for (int y = 0; y < box.height(); ++y) {
        const uchar *covered = mask->constScanLine(y);
        uchar *row = bits_ + (box.top() + y) * stride_ + box.left();
        for (int x = 0; x < box.width(); ++x) {
            if (covered[x] != 0)
                row[x] = index;
        }
    }
}

void RasterSurface::clear() {
    const Held held(*this);
    picture_.fill(kBackground);
    touched();
}

void RasterSurface::wipe(const QRegion &region) {
    const Held held(*this);
    const QRect client = QRect(QPoint(), device_) & picture_.rect();
    for (const QRect &logical : region) {
        const QRect r = toDevice(logical) & client;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memset(bits_ + y * stride_ + r.left(), kBackground,
                        static_cast<size_t>(r.width()));
    }
    if (!region.isEmpty())
        touched();
}

QImage RasterSurface::image() const {
    const Held held(*this);
    QImage shown = picture_.copy(QRect(QPoint(), device_));
    shown.setDevicePixelRatio(ratio_);
    return shown;
}
