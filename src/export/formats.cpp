// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/formats.h"

#include "export/page.h"
#include "export/wholefile.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QIODevice>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QSvgGenerator>

#include <cmath>

namespace FigureExport {

namespace {

const QString kWriteFailed = QStringLiteral("scrittura non riuscita");

// Exactly the screen's pixels, with the screen's resolution: at 200 % a pixel is 1/192 inch, so
// that the picture opens at the size it had on the screen.
Outcome encodePng(QIODevice &out, Figure &figure) {
    QImage picture = figure.screen();
    const int perMetre = qRound(96 * picture.devicePixelRatio() / 0.0254);
    picture.setDotsPerMeterX(perMetre);
    picture.setDotsPerMeterY(perMetre);
    return picture.save(&out, "PNG") ? Outcome::done() : Outcome::failed(kWriteFailed);
}

// One landscape A4 page at 300 dots per inch.
Outcome encodePdf(QIODevice &out, Figure &figure) {
    return writePage(out, figure,
                     QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                 QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter),
                     300);
}

// The figure's shapes on white over its extent and the caption as text under them. The drawing is
// ten inches wide, a slide's width less its margins, and the caption 14 points at that size, so
// that both read on a slide as they are placed.
Outcome encodeSvg(QIODevice &out, Figure &figure) {
    const QSize extent = figure.extent();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(std::max(1, qRound(14.0 * extent.width() / (10 * 72))));
    const int line = QFontMetrics(font).height();
    const QSize whole(extent.width(), extent.height() + 2 * line);
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setTitle(QStringLiteral("Curva di transizione"));
    svg.setDescription(figure.caption());
    // The shapes keep the screen's logical pixels as their units; the drawing's own size is ten
    // inches across.
    constexpr int kDpi = 96;
    svg.setResolution(kDpi);
    svg.setSize(QSize(10 * kDpi, qRound(10.0 * kDpi * whole.height() / whole.width())));
    svg.setViewBox(QRect(QPoint(), whole));
    QPainter p;
    if (!p.begin(&svg))
        return Outcome::failed(kWriteFailed);
    p.fillRect(QRect(QPoint(), whole), Qt::white);
    figure.paintShapes(p);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, extent.height() + line / 2, whole.width(), line),
               Qt::AlignHCenter | Qt::AlignTop, figure.caption());
    return p.end() ? Outcome::done() : Outcome::failed(kWriteFailed);
}

} // namespace

QString Format::filter() const {
    return QStringLiteral("%1 (*.%2)").arg(label, suffix);
}

const std::vector<Format> &formats() {
    static const std::vector<Format> table{
        {QStringLiteral("png"),
         QStringLiteral("Immagine PNG"),
         QStringLiteral("immagine"),
         encodePng,
         0,
         {}},
        {QStringLiteral("pdf"),
         QStringLiteral("Documento PDF"),
         QStringLiteral("pagina da stampare"),
         encodePdf,
         0,
         {}},
        {QStringLiteral("svg"), QStringLiteral("Disegno SVG"), QStringLiteral("disegno"), encodeSvg,
         kSvgShapeLimit,
         QStringLiteral("la figura ha più di %1 punti e linee, troppi per un disegno SVG che un "
                        "programma di presentazioni possa aprire; salvarla come documento PDF")},
    };
    return table;
}

const Format *formatOf(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const Format &f : formats())
        if (f.suffix == suffix)
            return &f;
    return nullptr;
}

const Format &formatOfFilter(const QString &filter) {
    for (const Format &f : formats())
        if (f.filter() == filter)
            return f;
    return formats().front();
}

QStringList filters() {
    QStringList all;
    for (const Format &f : formats())
        all << f.filter();
    return all;
}

Outcome write(QIODevice &device, const Format &format, Figure &figure) {
    return writeChecked(device, [&](QIODevice &out) { return format.encode(out, figure); });
}

Outcome save(const QString &path, Figure &figure) {
    const Format *format = formatOf(path);
    if (format == nullptr) {
        // "il nome deve finire in .png (immagine), in .pdf (pagina da stampare) o in .svg
        // (disegno)"
        QStringList kinds;
        for (const Format &f : formats())
            kinds << QStringLiteral("in .%1 (%2)").arg(f.suffix, f.what);
        const QString last = kinds.takeLast();
        return Outcome::failed(QStringLiteral("il nome deve finire ") + kinds.join(u", ") +
                               QStringLiteral(" o ") + last);
    }
    if (format->shapeLimit != 0 && figure.shapes(format->shapeLimit) > format->shapeLimit)
        return Outcome::failed(
            format->pastLimit.arg(QLocale().toString(qulonglong(format->shapeLimit))));
    return writeWhole(path, [&](QIODevice &out) { return format->encode(out, figure); });
}

} // namespace FigureExport
