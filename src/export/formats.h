// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/figure.h"
#include "export/outcome.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QIODevice;

namespace FigureExport {

// A kind of file the figure can be saved as: one row of the table that the save dialog, the
// suffix rule and the save follow.
struct Format {
    QString suffix; // without the dot, as the file's name ends
    QString label;  // what the save dialog lists it as, before its pattern
    QString what;   // what such a file is, in the message for a name of no kind
    // Encodes the figure onto the device; the writes are checked by the caller.
    Outcome (*encode)(QIODevice &out, Figure &figure);
    // A figure of more shapes than this is not written in this kind (0: no limit), and the reason
    // says why, with the number for %1.
    std::uint64_t shapeLimit = 0;
    QString pastLimit;

    // The dialog's filter: "Immagine PNG (*.png)".
    QString filter() const;
};

// Every kind, in the order the save dialog lists them: PNG (the screen's pixels), PDF (the page),
// SVG (the shapes).
const std::vector<Format> &formats();
// The kind a file's name asks for by its suffix, in any case; null for none.
const Format *formatOf(const QString &path);
// The kind of a filter of the dialog; the first for one that is none.
const Format &formatOfFilter(const QString &filter);
// The dialog's filters, in the table's order.
QStringList filters();

// Past this many shapes an SVG drawing is too heavy for a slide program to open.
constexpr std::uint64_t kSvgShapeLimit = 200000;

// Writes the figure in that format to a device open for writing: done when the device took every
// byte (a file: flushed and synced to disk), otherwise failed with the reason the first failed
// write gave, nothing more written after it.
Outcome write(QIODevice &device, const Format &format, Figure &figure);
inline Outcome write(QIODevice &device, const Format &format, const QImage &figure,
                     const QString &caption) {
    PictureFigure f(figure, caption);
    return write(device, format, f);
}

// Saves the figure in the kind its name asks for, whole or not at all (a file that was there is
// left as it was on failure, and no other file is left behind). Refused for a name of no kind and
// for a figure past its kind's limit.
Outcome save(const QString &path, Figure &figure);
inline Outcome save(const QString &path, const QImage &figure, const QString &caption) {
    PictureFigure f(figure, caption);
    return save(path, f);
}

} // namespace FigureExport
