/*
 * Loads an SVG resource once and renders it unscaled at each paint event.
 */
#include "app/noteview.h"

#include <QPainter>

NoteView::NoteView(const QString &resource, bool framed, QWidget *parent)
    : QWidget(parent), renderer_(resource), framed_(framed) {}

void NoteView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    renderer_.render(&p, QRectF(QPointF(0, 0), renderer_.defaultSize()));
    if (framed_) {
        p.setPen(QColor(128, 128, 128));
        // The outline reaches one pixel past the rectangle's size; unshrunk, its right and bottom
        // edges would be clipped.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
