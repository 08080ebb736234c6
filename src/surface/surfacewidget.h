#pragma once

#include "surface/linerasterizer.h"
#include "surface/surface.h"

#include <QImage>
#include <QPainter>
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
// The image holds one byte a pixel, an index into the 16 palette colours and the background and
// foreground colours: a quarter of the memory of full colour, and the plots only ever use those.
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

    // The picture as it stands; pixel() gives each pixel's colour.
    const QImage &image();

    // A repaint that the window system asked for, over the given region.
    void windowSystemRepaint(const QRegion &region);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Indices past the 16 palette colours.
    static constexpr uchar kBackground = 16;
    static constexpr uchar kForeground = 17;

    // The image follows the widget's size; a hidden widget learns of a resize only when shown,
    // so every operation checks.
    void fitImage() {
        if (std::max(1, width()) != imageWidth_ || std::max(1, height()) != imageHeight_)
            resizeImage();
    }
    void resizeImage();
    QImage blankImage(int width, int height) const;
    void updateMapping();
    // User units to pixels; the callers test what comes out.
    void toPixel(float x, float y, double &px, double &py) {
        fitImage();
        px = static_cast<double>(x) * pixelsPerUnitX_;
        py = static_cast<double>(y) * pixelsPerUnitY_;
    }
    uchar *pixels() {
        if (pixels_ == nullptr)
            detachPixels();
        return pixels_;
    }
    void detachPixels();
    void forgetPixels() { pixels_ = nullptr; }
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
    QImage image_;
    int imageWidth_ = 0; // the image's size, kept at hand for the drawing operations
    int imageHeight_ = 0;
    double pixelsPerUnitX_ = 0; // image size over scale, kept in step with both
    double pixelsPerUnitY_ = 0;
    std::optional<float> scaleWidth_;
    std::optional<float> scaleHeight_;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    // The image's pixels, detached once and then written directly until the image is handed out,
    // reallocated or cleared.
    uchar *pixels_ = nullptr;
    int stride_ = 0;
    LineRasterizer solid_;
    LineRasterizer dotted_;
    std::array<QImage, 2> masks_; // where a wide line falls, drawn by the painter
    bool repaintAsked_ = false;
    bool watchingWindow_ = false;
    bool everExposed_ = false;
};
