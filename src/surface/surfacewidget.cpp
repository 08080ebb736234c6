// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/surfacewidget.h"

#include "platform/platform.h"

#include <QApplication>
#include <QGridLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QWindow>

#include <cmath>

namespace {
// The drawing's own colours, the style's, whatever the desktop's palette: a high-contrast palette
// with a black ground would hide the black ellipses.
QPalette drawingPalette() {
    return QApplication::style()->standardPalette();
}
} // namespace

SurfaceWidget::SurfaceWidget(Memory memory, QWidget *parent)
    : QWidget(parent), raster_(memory, drawingPalette().color(QPalette::Button).rgb(),
                               drawingPalette().color(QPalette::ButtonText).rgb()) {
    setPalette(drawingPalette());
    setAttribute(Qt::WA_OpaquePaintEvent);
    raster_.setChangeListener([this](const QRect &pixels) {
        // The logical pixels that show the picture's, whole or in part.
        const qreal r = raster_.devicePixelRatio();
        const int left = static_cast<int>(std::floor(pixels.left() / r));
        const int top = static_cast<int>(std::floor(pixels.top() / r));
        const int right = static_cast<int>(std::ceil((pixels.right() + 1) / r));
        const int bottom = static_cast<int>(std::ceil((pixels.bottom() + 1) / r));
        update(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    });
    raster_.setShortListener([this] { emit pictureShort(); });
}

SurfaceWidget *SurfaceWidget::fill(QWidget *window, Memory memory) {
    auto *surface = new SurfaceWidget(memory, window);
    auto *layout = new QGridLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface);
    return surface;
}

// The picture pixels under the exposed rectangle, one to one onto the device's pixels: an image
// with the same device pixel ratio as the window is not scaled by the painter.
void SurfaceWidget::paintEvent(QPaintEvent *event) {
    raster_.changesShown();
    QPainter p(this);
    const QRect r = raster_.toDevice(event->rect()) & QRect(QPoint(), raster_.pictureSize());
    if (raster_.pictureShort()) {
        // Beyond a picture that could not grow, the background.
        const QRegion beyond =
            QRegion(event->rect()) -
            QRect(QPoint(), (QSizeF(raster_.pictureSize()) / raster_.devicePixelRatio()).toSize());
        for (const QRect &b : beyond)
            p.fillRect(b, QColor::fromRgb(raster_.background()));
    }
    if (r.isEmpty())
        return;
    QImage part = raster_.copy(r);
    const qreal ratio = raster_.devicePixelRatio();
    part.setDevicePixelRatio(ratio);
    p.drawImage(QPointF(r.topLeft()) / ratio, part);
}

void SurfaceWidget::resizeEvent(QResizeEvent *) {
    followRatio();
    raster_.setSize(size());
}

bool SurfaceWidget::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    case QEvent::DevicePixelRatioChange:
#endif
        followRatio();
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void SurfaceWidget::followRatio() {
    raster_.setDevicePixelRatio(devicePixelRatioF());
}

void SurfaceWidget::askWhetherCoveringLoses() {
    losesCovered_ = !raster_.isRetained() && Platform::current().exposes().losesCovered();
}

QRegion SurfaceWidget::inWidget(const QRegion &windowRegion) const {
    return windowRegion.translated(-mapTo(window(), QPoint(0, 0))) & rect();
}

void SurfaceWidget::activationBegins() {
    askWhetherCoveringLoses();
    if (losesCovered_ && window()->windowHandle() != nullptr)
        activationBegins(Platform::current().exposes().markShowing(window()->windowHandle()));
}

void SurfaceWidget::activationBegins(const QRegion &shows) {
    if (!losesCovered_)
        return;
    shown_ = inWidget(shows);
    raster_.wipe(QRegion(rect()) - shown_);
}

void SurfaceWidget::windowSystemExposed(const QRegion &region, bool beforeActivation) {
    if (losesCovered_ && !beforeActivation) {
        raster_.wipe(region & shown_);
        shown_ |= region;
    }
    update(region);
}

// Each expose is taken as the window system makes it, before Qt repaints. A window's first
// expose, when it is mapped, names all of it whatever shows; it is the first showing of every
// part.
void SurfaceWidget::showEvent(QShowEvent *) {
    followRatio();
    QWindow *handle = window()->windowHandle();
    if (watching_ || handle == nullptr || raster_.isRetained())
        return;
    watching_ = true;
    askWhetherCoveringLoses();
    Platform::current().exposes().watch(handle, this, [this](const QRegion &r, bool before) {
        windowSystemExposed(inWidget(r), before);
        window()->update(r); // the controls over the surface too: Qt may not be told of it
    });
}
