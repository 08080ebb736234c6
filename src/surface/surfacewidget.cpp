#include "surface/surfacewidget.h"

#include <QGridLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// floor() for values well inside the int range, without a call into the maths library.
int floorToInt(double v) {
    const int i = static_cast<int>(v);
    return v < i ? i - 1 : i;
}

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

std::vector<double> dotPattern() {
    const QList<qreal> dashes = QPen(Qt::black, 1, Qt::DotLine).dashPattern();
    return std::vector<double>(dashes.begin(), dashes.end());
}
} // namespace

SurfaceWidget::SurfaceWidget(Memory memory, QWidget *parent)
    : QWidget(parent), memory_(memory), dotted_(dotPattern()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    table_ << palette().color(QPalette::Button).rgb();
    table_.append(QList<QRgb>(kPalette.begin(), kPalette.end()));
    table_ << palette().color(QPalette::ButtonText).rgb();
    resizeImage();
}

SurfaceWidget *SurfaceWidget::fill(QWidget *window, Memory memory) {
    auto *surface = new SurfaceWidget(memory, window);
    auto *layout = new QGridLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface);
    return surface;
}

void SurfaceWidget::selectUnit(Unit unit) {
    fitImage();
    if (unit == Unit::Centimetre) {
        scaleWidth_ = static_cast<float>(width() / kPixelsPerCentimetre);
        scaleHeight_ = static_cast<float>(height() / kPixelsPerCentimetre);
        updateMapping();
    }
}

void SurfaceWidget::setScaleWidth(float width) {
    scaleWidth_ = width;
    updateMapping();
}

void SurfaceWidget::setScaleHeight(float height) {
    scaleHeight_ = height;
    updateMapping();
}

void SurfaceWidget::updateMapping() {
    pixelsPerUnitX_ = picture_.width() / static_cast<double>(scaleWidth());
    pixelsPerUnitY_ = picture_.height() / static_cast<double>(scaleHeight());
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

// A square of the pen width on the pixel that holds (x, y), written straight into the image.
// This is the plot's inner loop: one range test also refuses values that are not finite, and the
// usual dot, three pixels wide and wholly inside the image, is written without further tests.
void SurfaceWidget::point(float x, float y, int colour) {
    double px = 0, py = 0;
    toPixel(x, y, px, py);
    constexpr double limit = 1e6;
    if (!(px > -limit && px < limit && py > -limit && py < limit))
        return;
    const int w = penWidth_;
    const int left = floorToInt(px) - (w - 1) / 2;
    const int top = floorToInt(py) - (w - 1) / 2;
    const uchar index = storedIndex(colour);
    // Within one band of tiles the rows lie a tile's width apart.
    if (w == 3 && static_cast<unsigned>(left) <= unsigned(picture_.width() - 3) &&
        static_cast<unsigned>(top) <= unsigned(picture_.height() - 3) &&
        left % TiledImage::kTile <= TiledImage::kTile - 3) {
        constexpr int s = TiledImage::kTile;
        uchar *p = picture_.at(left, top);
        p[0] = p[1] = p[2] = index;
        p[s] = p[s + 1] = p[s + 2] = index;
        p[2 * s] = p[2 * s + 1] = p[2 * s + 2] = index;
    } else {
        fillSquare(left, top, w, index);
    }
    touched();
}

// The dot of any width, cut to the image.
void SurfaceWidget::fillSquare(int left, int top, int w, uchar index) {
    const int x0 = std::max(left, 0), x1 = std::min(left + w, picture_.width());
    const int y0 = std::max(top, 0), y1 = std::min(top + w, picture_.height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            *picture_.at(x, y) = index;
}

// One-pixel lines, the level lines among them, are written straight into the image by the same
// rule as the painter's; wider ones are drawn by the painter.
void SurfaceWidget::line(float x1, float y1, float x2, float y2, std::optional<int> colour) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    toPixel(x1, y1, ax, ay);
    toPixel(x2, y2, bx, by);
    if (!(std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by)))
        return;
    // Ends far outside are first brought in, in double precision, so that only whole-pixel
    // coordinates well inside the int range are rasterized; nearer ones are left exactly where
    // they are, for the rasterizer clips them itself.
    constexpr double far = 1e6;
    if (std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by)}) > far &&
        !clipSegment(ax, ay, bx, by, -far, -far, far, far))
        return;
    const QPoint from(floorToInt(ax), floorToInt(ay));
    const QPoint to(floorToInt(bx), floorToInt(by));
    const uchar index = colour ? storedIndex(*colour) : kForeground;
    if (penWidth_ == 1) {
        (penStyle_ == PenStyle::Dotted ? dotted_ : solid_)
            .draw(from.x(), from.y(), to.x(), to.y(), index);
    } else {
        wideLine(from, to, index);
    }
    touched();
}

// A wider pen draws solid whatever the style. The painter draws the line's coverage into a mask
// over the part of the image the line can touch, and the covered pixels take the colour.
void SurfaceWidget::wideLine(QPoint from, QPoint to, uchar index) {
    const int reach = penWidth_ + 2;
    const QRect box = QRect(from, to).normalized().adjusted(-reach, -reach, reach, reach) &
                      QRect(0, 0, picture_.width(), picture_.height());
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
        p.setPen(QPen(Qt::black, penWidth_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.translate(-box.left(), -box.top());
        p.setClipRect(box);
        p.drawLine(from, to);
    }
    for (int y = 0; y < box.height(); ++y) {
        const uchar *covered = mask->constScanLine(y);
        for (int x = 0; x < box.width(); ++x) {
            if (covered[x] != 0)
                *picture_.at(box.left() + x, box.top() + y) = index;
        }
    }
}

void SurfaceWidget::clear() {
    fitImage();
    picture_.clear();
    touched();
}

QImage SurfaceWidget::image() {
    fitImage();
    return picture_.toImage(table_);
}

void SurfaceWidget::paintEvent(QPaintEvent *event) {
    repaintAsked_ = false;
    QPainter p(this);
    picture_.draw(p, event->rect(), table_);
}

void SurfaceWidget::resizeEvent(QResizeEvent *) {
    fitImage();
}

void SurfaceWidget::resizeImage() {
    TiledImage resized(std::max(1, width()), std::max(1, height()));
    if (isRetained())
        resized.copyFrom(picture_);
    picture_ = std::move(resized);
    solid_.setTarget(&picture_);
    dotted_.setTarget(&picture_);
    updateMapping();
}

void SurfaceWidget::windowSystemRepaint(const QRegion &region) {
    if (!isRetained()) {
        fitImage();
        for (const QRect &r : region)
            picture_.fill(r, kBackground);
    }
    update(region);
}

void SurfaceWidget::showEvent(QShowEvent *) {
    if (!watchingWindow_ && window()->windowHandle() != nullptr) {
        window()->windowHandle()->installEventFilter(this);
        watchingWindow_ = true;
    }
}

// The window's first expose comes when it is mapped and names the whole window, whatever of it
// shows; the exposes that follow name the parts that show. The first expose of each part shows
// what the screen has drawn there; a later expose of a part already shown is the window system
// asking for a repaint. So a window that comes up partly under another one and is raised a moment
// later, after its screen has drawn, keeps its picture where it comes into view.
bool SurfaceWidget::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Expose && watched == window()->windowHandle()) {
        if (window()->windowHandle()->isExposed()) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            const QRegion exposed = static_cast<QExposeEvent *>(event)->region();
            QT_WARNING_POP
            if (!mapped_) {
                mapped_ = true;
            } else {
                const QRegion again = exposed & shownInWindow_;
                shownInWindow_ |= exposed;
                // Only the region the window system lays bare is lost, not the whole picture.
                if (!again.isEmpty())
                    windowSystemRepaint(QRegion(rect()).intersected(
                        again.translated(-mapTo(window(), QPoint(0, 0)))));
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
