// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/figureexport.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace FigureExport {

Format formatOf(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return Format::Png;
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    return Format::Unknown;
}

bool drawPage(QPagedPaintDevice &device, const QImage &figure, const QString &caption) {
    QPainter p;
    if (!p.begin(&device))
        return false;
    const QRect page = p.viewport();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10);
    p.setFont(font);
    const int line = QFontMetrics(font, &device).height();
    // The figure keeps its proportions, so that a circle that looks round on screen stays round;
    // the caption lies one line under it.
    const QRect area = page.adjusted(0, 0, 0, -2 * line);
    const QSize fitted = figure.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(QPoint(area.left() + (area.width() - fitted.width()) / 2, area.top()),
                       fitted);
    p.drawImage(target, figure.convertToFormat(QImage::Format_RGB32));
    p.drawText(QRect(page.left(), target.bottom() + line, page.width(), line),
               Qt::AlignHCenter | Qt::AlignTop, caption);
    return p.end();
}

namespace {

QString reason(const QFileDevice &file) {
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("permesso negato");
    case QFileDevice::ResourceError:
        return QStringLiteral("spazio esaurito sul disco");
    case QFileDevice::WriteError:
        return QStringLiteral("scrittura non riuscita");
    default:
        break;
    }
    if (QFileInfo(file.fileName()).isDir())
        return QStringLiteral("è una cartella");
    if (!QFileInfo(QFileInfo(file.fileName()).absolutePath()).isDir())
        return QStringLiteral("la cartella non esiste");
    return file.errorString();
}

} // namespace

QString save(const QString &path, const QImage &figure, const QString &caption) {
    const Format format = formatOf(path);
    if (format == Format::Unknown)
        return QStringLiteral("il nome deve finire in .png (immagine) o in .pdf (pagina da "
                              "stampare)");
    if (QFileInfo(path).isDir())
        return QStringLiteral("è una cartella");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return reason(file);
    bool written = false;
    if (format == Format::Png) {
        written = figure.save(&file, "PNG");
    } else {
        QPdfWriter pdf(&file);
        pdf.setCreator(QStringLiteral("Curva di transizione"));
        pdf.setTitle(QStringLiteral("Curva di transizione"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        written = drawPage(pdf, figure, caption);
    }
    if (!written) {
        file.cancelWriting();
        return file.error() != QFileDevice::NoError ? reason(file)
                                                    : QStringLiteral("scrittura non riuscita");
    }
    if (!file.commit())
        return reason(file);
    return {};
}

} // namespace FigureExport
