// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/activationlistener.h"
#include "surface/rastersurface.h"

#include <QRegion>
#include <QWidget>

// Shows a raster surface on a screen's client area, and keeps the repaint rule of its picture.
//
// A retained surface shows its picture again on every repaint. A surface that is not retained
// loses what the window system lost: where a part of its window that showed the picture is covered
// and laid bare again, only the background shows until the screen draws again.
//
// As an activation begins, before the screen draws, whatever the window system had hidden is
// wiped, and what shows is noted; an expose that comes after it wipes only a part that showed
// since and was covered again, never a part that comes into view for the first time (a window
// raised a moment after its activation). What shows and which exposes come before that moment
// the platform's exposes tell.
//
// The picture is drawn at the window's device pixel ratio, and painted one picture pixel to one
// device pixel: the surface fills its window from the top-left corner, so that its pixels fall on
// the device's. When the ratio changes (the window moved to a screen of another scale), a retained
// picture keeps what it holds, redrawn at the new ratio pixel for pixel, and what is drawn after
// is drawn at the new ratio; a picture that is not retained starts blank, as at a resize.
class SurfaceWidget final : public QWidget, public ActivationListener {
    Q_OBJECT

public:
    using Memory = RasterSurface::Memory;

    explicit SurfaceWidget(Memory memory, QWidget *parent = nullptr);

    // A surface that fills the window's client area, behind every control made after it.
    static SurfaceWidget *fill(QWidget *window, Memory memory);

    RasterSurface &raster() { return raster_; }
    // The picture as it stands over the client area.
    QImage image() const { return raster_.image(); }

    // Called as an activation of this surface's screen begins, before it draws; the second form
    // is told what shows (in the window's pixels) instead of asking the window system.
    void activationBegins() override;
    void activationBegins(const QRegion &shows);

    // The window system laid bare the region (in this widget's pixels) and asks for it again;
    // `beforeActivation` when the expose was made before the last activation began.
    void windowSystemExposed(const QRegion &region, bool beforeActivation = false);

signals:
    // The picture could not be made at the window's size or ratio, for want of memory (see
    // RasterSurface::pictureShort()).
    void pictureShort();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Asked of the window system when the window is shown and as each activation begins, not at
    // every expose: whether a compositing manager runs is one more round trip to the server.
    void askWhetherCoveringLoses();
    // Draws from now on at the window's device pixel ratio.
    void followRatio();
    QRegion inWidget(const QRegion &windowRegion) const;

    RasterSurface raster_;
    bool watching_ = false;
    bool losesCovered_ = false; // not retained, and the window system keeps no covered picture
    QRegion shown_;             // the parts that have shown the picture since the last activation
};
