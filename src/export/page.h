// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/figure.h"
#include "export/outcome.h"

class QIODevice;
class QPageLayout;
class QPagedPaintDevice;

namespace FigureExport {

// The resolution a page's figure is drawn at on a device of the given resolution: the device's,
// at least 300 and at most 600 dots per inch.
double pageDpi(double deviceDpi);

// Lays the figure, drawn anew for the page and stored without lossy compression, and its caption
// on the device's current page. Cancelled when the drawing was: the page is then not begun.
Outcome drawPage(QPagedPaintDevice &device, Figure &figure);

// The page as a PDF document written to the device, laid out as given (paper, orientation,
// margins) at that resolution.
Outcome writePage(QIODevice &out, Figure &figure, const QPageLayout &layout, int resolution);

} // namespace FigureExport
