// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/noteview.h"

#include "screens/pngresource.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

// Shows one page stored as a PNG resource, on white, with an optional grey frame and a focus frame
// while it holds the keyboard focus.
NoteView::NoteView(const QString &page, bool framed, QWidget *parent)
    : QWidget(parent), page_(page), framed_(framed) {
    // Reached by Tab, so that a screen reader reads it.
    setFocusPolicy(Qt::TabFocus);
}

void NoteView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const bool sharp = devicePixelRatioF() > 1.0;
    // Chosen at each painting, so a changed screen scale is followed.
    QImage picture = readPngResource(page_ + (sharp ? "@2x.png" : ".png"));
    // At ratio 2 a picture 800 pixels wide covers 400 units.
    if (sharp)
        picture.setDevicePixelRatio(2.0);
    p.drawImage(QPointF(0, 0), picture);
    if (framed_) {
        p.setPen(QColor(128, 128, 128));
        // The outline falls one pixel beyond the rectangle's width and height, hence the -1.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.state |= QStyle::State_KeyboardFocusChange;
        frame.rect = rect().adjusted(1, 1, -2, -2);
        frame.backgroundColor = Qt::white;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &p, this);
    }
}
