#pragma once

#include "surface/linerasterizer.h"
#include "surface/palette.h"
#include "surface/surface.h"
#include "surface/tiledimage.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

// The drawing surface of a screen's client area, drawn into an image that the widget shows.
// A retained surface shows its image again on every repaint. A surface that is not retained keeps
// nothing the window system has to repaint: where its window is uncovered, restored or resized,
// only the background shows until the screen draws again.
//
// The picture holds one byte a pixel, an index into the background colour, the 16 palette colours
// and the foreground colour, the only ones the plots use; and it takes memory only for the tiles
// of it where something has been drawn (see TiledImage).
class SurfaceWidget final : public QWidget, public Surface {
    Q_OBJECT

public:
    enum class Memory { Retained, NotRetained };

    explicit SurfaceWidget(Memory memory, QWidget *parent = nullptr);

    // A surface that fills the window's client area, behind every control made after it.
    static SurfaceWidget *fill(QWidget *window, Memory memory);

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

    // The picture as it stands, as an image whose pixel() gives each pixel's colour.
    QImage image();

    // A repaint that the window system asked for, over the given region.
    void windowSystemRepaint(const QRegion &region);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The picture's indices: the background, what a blank tile holds, then the palette, then the
    // foreground.
    static constexpr uchar kBackground = TiledImage::kBackground;
    static constexpr uchar kForeground = 17;
    static uchar storedIndex(int colour) { return static_cast<uchar>(paletteIndex(colour) + 1); }

    // The picture follows the widget's size; a hidden widget learns of a resize only when shown,
    // so every operation checks.
    void fitImage() {
        if (std::max(1, width()) != picture_.width() || std::max(1, height()) != picture_.height())
            resizeImage();
    }
    void resizeImage();
    void updateMapping();
    // User units to pixels; the callers test what comes out.
    void toPixel(float x, float y, double &px, double &py) {
        fitImage();
        px = static_cast<double>(x) * pixelsPerUnitX_;
        py = static_cast<double>(y) * pixelsPerUnitY_;
    }
    void fillSquare(int left, int top, int width, uchar index);
    void wideLine(QPoint from, QPoint to, uchar index);
    // One repaint for all the drawing of a handler, asked for by its first operation.
    void touched() {
        if (!repaintAsked_) {
            repaintAsked_ = true;
            update();
        }
    }

    Memory memory_;
    TiledImage picture_;
    QList<QRgb> table_;         // index to colour
    double pixelsPerUnitX_ = 0; // image size over scale, kept in step with both
    double pixelsPerUnitY_ = 0;
    std::optional<float> scaleWidth_;
    std::optional<float> scaleHeight_;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    LineRasterizer solid_;
    LineRasterizer dotted_;
    std::array<QImage, 2> masks_; // where a wide line falls, drawn by the painter
    bool repaintAsked_ = false;
    bool watchingWindow_ = false;
    bool mapped_ = false;
    QRegion shownInWindow_; // the parts of the window exposed since, in its coordinates
};
