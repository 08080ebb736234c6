// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/page.h"

#include <QFont>
#include <QFontMetrics>
#include <QIODevice>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <new>

namespace FigureExport {

double pageDpi(double deviceDpi) {
    return std::clamp(deviceDpi, 300.0, 600.0);
}

Outcome drawPage(QPagedPaintDevice &device, Figure &figure) {
    // The page is laid out, and its figure drawn, before anything reaches the device: a drawing
    // cancelled leaves no page begun, no file opened.
    const QRect page(0, 0, device.width(), device.height());
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10);
    const int line = QFontMetrics(font, &device).height();
    // The figure keeps its proportions, so that a circle that looks round on screen stays round;
    // the caption lies one line under it.
    const QRect area = page.adjusted(0, 0, 0, -2 * line);
    const QSize fitted = figure.extent().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(QPoint(area.left() + (area.width() - fitted.width()) / 2, area.top()),
                       fitted);
    // Drawn anew at the page's resolution: on a device of 300 to 600 dots per inch one pixel of
    // the figure is one of the device's.
    const double deviceDpi = device.logicalDpiX();
    const double dpi = pageDpi(deviceDpi);
    const Outcome noMemory =
        Outcome::failed(QStringLiteral("memoria insufficiente per disegnare la pagina"));
    std::optional<QImage> drawn;
    try {
        drawn = figure.page(QSize(std::max(1, qRound(fitted.width() * dpi / deviceDpi)),
                                  std::max(1, qRound(fitted.height() * dpi / deviceDpi))),
                            dpi);
    } catch (const std::bad_alloc &) {
        return noMemory;
    }
    if (!drawn)
        return Outcome::cancelled();
    const QImage picture = drawn->convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        return noMemory;

    QPainter p;
    if (!p.begin(&device)) {
        auto *printer = dynamic_cast<QPrinter *>(&device);
        return Outcome::failed(printer != nullptr && !printer->isValid()
                                   ? QStringLiteral("la stampante non è valida")
                                   : QStringLiteral("non è stato possibile cominciare la pagina"));
    }
    // The sixteen colours stay those of the screen: a lossy (JPEG) picture would blur them.
    p.setRenderHint(QPainter::LosslessImageRendering);
    p.setFont(font);
    p.drawImage(target, picture);
    p.drawText(QRect(page.left(), target.bottom() + line, page.width(), line),
               Qt::AlignHCenter | Qt::AlignTop, figure.caption());
    if (!p.end())
        return Outcome::failed(QStringLiteral("non è stato possibile terminare la pagina"));
    return Outcome::done();
}

Outcome writePage(QIODevice &out, Figure &figure, const QPageLayout &layout, int resolution) {
    QPdfWriter pdf(&out);
    pdf.setCreator(QStringLiteral("Curva di transizione"));
    pdf.setTitle(QStringLiteral("Curva di transizione"));
    pdf.setResolution(resolution);
    pdf.setPageLayout(layout);
    return drawPage(pdf, figure);
}

} // namespace FigureExport
