// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

class QPainter;

namespace FigureExport {

// What is taken off the screen: the plot screen's figure, as it can be drawn for each kind of
// file.
class Figure {
public:
    virtual ~Figure() = default;
    // The screen's picture, in its device pixels, with their ratio: the PNG.
    virtual QImage screen() const = 0;
    // The client area the figure fills, in logical pixels: its proportions, and the SVG's size.
    virtual QSize extent() const = 0;
    // The figure drawn anew for a page, close to `pixels` across and down at `dpi` dots per inch,
    // on white. Nothing when the drawing was cancelled; throws std::bad_alloc when there is not
    // memory enough for it.
    virtual std::optional<QImage> page(QSize pixels, double dpi) = 0;
    // How many shapes the SVG drawing has, counted up to a little past `enough`.
    virtual std::uint64_t shapes(std::uint64_t enough) const = 0;
    // Paints the figure's shapes on the painter over the extent, from the origin, on white.
    virtual void paintShapes(QPainter &painter) const = 0;
    // The line under the figure.
    virtual QString caption() const = 0;
};

// A figure that is only a picture: the page and the drawing show the picture itself.
class PictureFigure final : public Figure {
public:
    PictureFigure(QImage picture, QString caption)
        : picture_(std::move(picture)), caption_(std::move(caption)) {}
    QImage screen() const override { return picture_; }
    QSize extent() const override { return picture_.deviceIndependentSize().toSize(); }
    std::optional<QImage> page(QSize, double) override { return picture_; }
    std::uint64_t shapes(std::uint64_t) const override { return 1; }
    void paintShapes(QPainter &painter) const override;
    QString caption() const override { return caption_; }

private:
    QImage picture_;
    QString caption_;
};

} // namespace FigureExport
