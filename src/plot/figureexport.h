// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

class QIODevice;
class QPagedPaintDevice;

// The plot's figure taken off the screen: as a PNG file of exactly its pixels, or as one landscape
// page (a PDF file or a printed sheet) with the figure scaled to fit, its proportions kept, and
// under it one line with the values of the plot. Every failure is told by its reason in Italian.
namespace FigureExport {

enum class Format { Png, Pdf, Unknown };
Format formatOf(const QString &path);

// Lays the figure, pixel for pixel without lossy compression, and its caption on the device's
// current page. Returns the empty text when the page is done, otherwise the reason.
QString drawPage(QPagedPaintDevice &device, const QImage &figure, const QString &caption);

// Writes the figure in that format (Png or Pdf) to a device open for writing. Returns the empty
// text when the device took every byte (a file: flushed and synced to disk), otherwise the reason
// the first failed write gave; nothing more is written after it.
QString write(QIODevice &device, Format format, const QImage &figure, const QString &caption);

// Writes the file whole or not at all. Returns the empty text when written, otherwise the reason;
// a file that was there before is then left as it was, and no other file is left behind.
QString save(const QString &path, const QImage &figure, const QString &caption);

} // namespace FigureExport
