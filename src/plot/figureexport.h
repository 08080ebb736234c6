// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

class QIODevice;
class QPagedPaintDevice;
class QPainter;

// The plot's figure taken off the screen: as a PNG file of exactly the screen's pixels, as one
// landscape page (a PDF file or a printed sheet) with the figure drawn anew at the page's
// resolution, its proportions kept, and under it one line with the values of the plot, or as an
// SVG drawing of its shapes with that line under them. Every failure is told by its reason in
// Italian.
namespace FigureExport {

enum class Format { Png, Pdf, Svg, Unknown };
Format formatOf(const QString &path);

// The reason given when the user cancelled the drawing of the page: nothing is written then, and
// nothing need be said.
extern const QString kCancelled;

// Past this many shapes an SVG drawing is too heavy for a slide program to open.
constexpr std::uint64_t kSvgShapeLimit = 200000;

// What is taken off the screen.
class Figure {
public:
    virtual ~Figure() = default;
    // The screen's picture, in its device pixels: the PNG.
    virtual QImage screen() const = 0;
    // The client area the figure fills, in logical pixels: its proportions, and the SVG's size.
    virtual QSize extent() const = 0;
    // The figure drawn anew for a page, close to `pixels` across and down at `dpi` dots per inch,
    // on white; a null image when the drawing was cancelled. Throws std::bad_alloc when there is
    // not memory enough for it.
    virtual QImage page(QSize pixels, double dpi) = 0;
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
    QSize extent() const override { return picture_.size(); }
    QImage page(QSize, double) override { return picture_; }
    std::uint64_t shapes(std::uint64_t) const override { return 1; }
    void paintShapes(QPainter &painter) const override;
    QString caption() const override { return caption_; }

private:
    QImage picture_;
    QString caption_;
};

// The resolution a page's figure is drawn at on a device of the given resolution: the device's,
// at least 300 and at most 600 dots per inch.
double pageDpi(double deviceDpi);

// Lays the figure, drawn anew for the page and stored without lossy compression, and its caption
// on the device's current page. Returns the empty text when the page is done, otherwise the
// reason (kCancelled when the drawing was cancelled: the page is then not begun).
QString drawPage(QPagedPaintDevice &device, Figure &figure);

// Writes the figure in that format (Png, Pdf or Svg) to a device open for writing. Returns the
// empty text when the device took every byte (a file: flushed and synced to disk), otherwise the
// reason the first failed write gave; nothing more is written after it.
QString write(QIODevice &device, Format format, Figure &figure);
inline QString write(QIODevice &device, Format format, const QImage &figure,
                     const QString &caption) {
    PictureFigure f(figure, caption);
    return write(device, format, f);
}

// Writes the file whole or not at all. Returns the empty text when written, otherwise the reason;
// a file that was there before is then left as it was, and no other file is left behind. An SVG
// drawing of more than kSvgShapeLimit shapes is not written: the reason says so and suggests PDF.
QString save(const QString &path, Figure &figure);
inline QString save(const QString &path, const QImage &figure, const QString &caption) {
    PictureFigure f(figure, caption);
    return save(path, f);
}

} // namespace FigureExport
