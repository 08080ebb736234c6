// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/printing.h"

#include "export/page.h"
#include "export/wholefile.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

namespace FigureExport {

Outcome print(QPrinter &printer, Figure &figure) {
    const QString file = printer.outputFileName();
    if (printer.outputFormat() == QPrinter::PdfFormat && !file.isEmpty()) {
        // Qt's own PDF printer writes straight into the named file and takes no notice of a
        // failed write: the page goes through the save's path instead.
        const QPageLayout layout = printer.pageLayout();
        const int resolution = printer.resolution();
        const Outcome written = writeWhole(
            file, [&](QIODevice &out) { return writePage(out, figure, layout, resolution); });
        if (!written.isFailed())
            return written;
        return Outcome::failed(QStringLiteral("il file «%1» non può essere scritto (%2)")
                                   .arg(QDir::toNativeSeparators(file), written.reason()));
    }
    // Where no printing system runs, Qt makes every printer a PDF printer without a file.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return Outcome::failed(QStringLiteral("nessuna stampante è disponibile"));
    if (!printer.isValid())
        return Outcome::failed(QStringLiteral("la stampante non è valida"));
    const QPrinterInfo info(printer);
    if (!info.isNull() && info.state() == QPrinter::Error)
        return Outcome::failed(
            QStringLiteral("la stampante «%1» segnala un errore").arg(info.description()));
    const Outcome printed = drawPage(printer, figure);
    if (printed.isDone() && printer.printerState() == QPrinter::Error)
        return Outcome::failed(QStringLiteral("la stampa è stata rifiutata dalla stampante"));
    return printed;
}

} // namespace FigureExport
