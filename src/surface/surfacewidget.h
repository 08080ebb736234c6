#pragma once

#include "surface/surface.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>
#include <optional>

// The drawing surface of a screen's client area, drawn into an image that the widget shows.
// A retained surface shows its image again on every repaint. A surface that is not retained keeps
// nothing the window system has to repaint: where its window is uncovered, restored or resized,
// only the background shows until the screen draws again.
class SurfaceWidget : public QWidget, public Surface {
    Q_OBJECT

public:
    enum class Memory { Retained, NotRetained };

    explicit SurfaceWidget(Memory memory, QWidget *parent = nullptr);
    ~SurfaceWidget() override;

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

    // The picture as it stands, every pending line included.
    const QImage &image();

    // A repaint that the window system asked for, over the given region.
    void windowSystemRepaint(const QRegion &region);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRgb background() const;
    QRgb foreground() const;
    void touched();
    void endLines();
    bool toPixel(float x, float y, double &px, double &py);
    void fitImage();

    Memory memory_;
    QImage image_;
    std::optional<float> scaleWidth_;
    std::optional<float> scaleHeight_;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    std::unique_ptr<QPainter> lines_;
    bool repaintAsked_ = false;
    bool watchingWindow_ = false;
    bool everExposed_ = false;
};
