#include "surface/surfacewidget.h"

#include "surface/palette.h"

#include <QPaintEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Twips per logical pixel and logical pixels per centimetre, at 96 dots per inch.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kPixelsPerCentimetre = 96.0 / 2.54;

// Liang-Barsky: clips the segment to the rectangle; false when nothing of it is inside.
bool clipSegment(double &x1, double &y1, double &x2, double &y2, double left, double top,
                 double right, double bottom) {
    const double dx = x2 - x1, dy = y2 - y1;
    // Axis-parallel lines keep their exact coordinate, whatever the size of their ends.
    if (dy == 0.0 || dx == 0.0) {
        if (dy == 0.0 && (y1 < top || y1 > bottom))
            return false;
        if (dx == 0.0 && (x1 < left || x1 > right))
            return false;
        x1 = std::clamp(x1, left, right);
        x2 = std::clamp(x2, left, right);
        y1 = std::clamp(y1, top, bottom);
        y2 = std::clamp(y2, top, bottom);
        return true;
    }
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const double sx = x1, sy = y1;
    // Ends far outside lose precision on the way in; the clamps keep them on the rectangle.
    x1 = std::clamp(sx + t0 * dx, left, right);
    y1 = std::clamp(sy + t0 * dy, top, bottom);
    x2 = std::clamp(sx + t1 * dx, left, right);
    y2 = std::clamp(sy + t1 * dy, top, bottom);
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

} // namespace

SurfaceWidget::SurfaceWidget(Memory memory, QWidget *parent) : QWidget(parent), memory_(memory) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image_.fill(background());
}

SurfaceWidget::~SurfaceWidget() {
    endLines();
}

QRgb SurfaceWidget::background() const {
    return palette().color(QPalette::Button).rgb();
}

QRgb SurfaceWidget::foreground() const {
    return palette().color(QPalette::ButtonText).rgb();
}

void SurfaceWidget::selectUnit(Unit unit) {
    fitImage();
    if (unit == Unit::Centimetre) {
        scaleWidth_ = static_cast<float>(width() / kPixelsPerCentimetre);
        scaleHeight_ = static_cast<float>(height() / kPixelsPerCentimetre);
    }
}

void SurfaceWidget::setScaleWidth(float width) {
    scaleWidth_ = width;
}

void SurfaceWidget::setScaleHeight(float height) {
    scaleHeight_ = height;
}

float SurfaceWidget::scaleWidth() const {
    return scaleWidth_ ? *scaleWidth_ : static_cast<float>(width() * kTwipsPerPixel);
}

float SurfaceWidget::scaleHeight() const {
    return scaleHeight_ ? *scaleHeight_ : static_cast<float>(height() * kTwipsPerPixel);
}

void SurfaceWidget::setPenWidth(int width) {
    penWidth_ = std::max(1, width);
}

void SurfaceWidget::setPenStyle(PenStyle style) {
    penStyle_ = style;
}

bool SurfaceWidget::toPixel(float x, float y, double &px, double &py) {
    fitImage();
    px = static_cast<double>(x) * image_.width() / static_cast<double>(scaleWidth());
    py = static_cast<double>(y) * image_.height() / static_cast<double>(scaleHeight());
    return std::isfinite(px) && std::isfinite(py);
}

// A square of the pen width on the pixel that holds (x, y), written straight into the image.
void SurfaceWidget::point(float x, float y, int colour) {
    double px = 0, py = 0;
    if (!toPixel(x, y, px, py))
        return;
    const double limit = 1e6;
    if (px < -limit || px > limit || py < -limit || py > limit)
        return;
    const int w = penWidth_;
    const int left = static_cast<int>(std::floor(px)) - (w - 1) / 2;
    const int top = static_cast<int>(std::floor(py)) - (w - 1) / 2;
    const int x0 = std::max(left, 0), x1 = std::min(left + w, image_.width());
    const int y0 = std::max(top, 0), y1 = std::min(top + w, image_.height());
    if (x0 >= x1 || y0 >= y1)
        return;
    const QRgb rgb = paletteColour(colour);
    for (int row = y0; row < y1; ++row) {
        auto *pixels = reinterpret_cast<QRgb *>(image_.scanLine(row));
        std::fill(pixels + x0, pixels + x1, rgb);
    }
    touched();
}

void SurfaceWidget::line(float x1, float y1, float x2, float y2, std::optional<int> colour) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    if (!toPixel(x1, y1, ax, ay) || !toPixel(x2, y2, bx, by))
        return;
    // Clip in double precision a little outside the image, so that the painter only ever sees
    // small whole-pixel coordinates.
    const double margin = 4.0 + penWidth_;
    if (!clipSegment(ax, ay, bx, by, -margin, -margin, image_.width() + margin,
                     image_.height() + margin))
        return;
    if (!lines_) {
        lines_ = std::make_unique<QPainter>(&image_);
        lines_->setRenderHint(QPainter::Antialiasing, false);
    }
    const QColor c = QColor::fromRgb(colour ? paletteColour(*colour) : foreground());
    const bool dotted = penStyle_ == PenStyle::Dotted && penWidth_ == 1;
    QPen pen(c, penWidth_, dotted ? Qt::DotLine : Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    lines_->setPen(pen);
    lines_->drawLine(QPoint(static_cast<int>(std::floor(ax)), static_cast<int>(std::floor(ay))),
                     QPoint(static_cast<int>(std::floor(bx)), static_cast<int>(std::floor(by))));
    touched();
}

void SurfaceWidget::clear() {
    fitImage();
    endLines();
    image_.fill(background());
    touched();
}

const QImage &SurfaceWidget::image() {
    fitImage();
    endLines();
    return image_;
}

void SurfaceWidget::endLines() {
    if (lines_) {
        lines_->end();
        lines_.reset();
    }
}

// One repaint for all the drawing of a handler, asked for by its first operation.
void SurfaceWidget::touched() {
    if (!repaintAsked_) {
        repaintAsked_ = true;
        update();
    }
}

void SurfaceWidget::paintEvent(QPaintEvent *event) {
    endLines();
    repaintAsked_ = false;
    QPainter p(this);
    p.drawImage(event->rect(), image_, event->rect());
}

void SurfaceWidget::resizeEvent(QResizeEvent *) {
    fitImage();
}

// The image follows the widget's size; a hidden widget learns of a resize only when shown, so
// every operation checks.
void SurfaceWidget::fitImage() {
    if (image_.size() == QSize(std::max(1, width()), std::max(1, height())))
        return;
    endLines();
    QImage resized(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    resized.fill(background());
    if (isRetained()) {
        QPainter p(&resized);
        p.drawImage(0, 0, image_);
    }
    image_ = resized;
}

void SurfaceWidget::windowSystemRepaint(const QRegion &region) {
    if (!isRetained()) {
        endLines();
        QPainter p(&image_);
        for (const QRect &r : region)
            p.fillRect(r, QColor::fromRgb(background()));
    }
    update(region);
}

void SurfaceWidget::showEvent(QShowEvent *) {
    if (!watchingWindow_ && window()->windowHandle() != nullptr) {
        window()->windowHandle()->installEventFilter(this);
        watchingWindow_ = true;
    }
}

// The window's first expose shows what the screen has drawn; every later one is the window
// system asking for a repaint.
bool SurfaceWidget::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Expose && watched == window()->windowHandle()) {
        if (window()->windowHandle()->isExposed()) {
            if (everExposed_) {
                // Only the region the window system lays bare is lost, not the whole picture.
                QT_WARNING_PUSH
                QT_WARNING_DISABLE_DEPRECATED
                const QRegion exposed = static_cast<QExposeEvent *>(event)->region();
                QT_WARNING_POP
                windowSystemRepaint(QRegion(rect()).intersected(
                    exposed.translated(-mapTo(window(), QPoint(0, 0)))));
            }
            everExposed_ = true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
