// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

class QPagedPaintDevice;

// The plot's figure taken off the screen: as a PNG file of exactly its pixels, or as one landscape
// page (a PDF file or a printed sheet) with the figure scaled to fit, its proportions kept, and
// under it one line with the values of the plot.
namespace FigureExport {

enum class Format { Png, Pdf, Unknown };
Format formatOf(const QString &path);

// Lays the figure and its caption on the device's current page.
bool drawPage(QPagedPaintDevice &device, const QImage &figure, const QString &caption);

// Writes the file whole or not at all. Returns the empty text when written, otherwise the reason
// in Italian; a file that was there before is then left as it was.
QString save(const QString &path, const QImage &figure, const QString &caption);

} // namespace FigureExport
