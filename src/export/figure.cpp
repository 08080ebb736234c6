// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/figure.h"

#include <QPainter>

namespace FigureExport {

void PictureFigure::paintShapes(QPainter &painter) const {
    // Drawn at its logical size: 800 pixels at a ratio of 2 span 400 units.
    painter.drawImage(QRectF(QPointF(), picture_.deviceIndependentSize()), picture_);
}

} // namespace FigureExport
