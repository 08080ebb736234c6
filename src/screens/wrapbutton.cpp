// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/wrapbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

// Has the style draw the button without its caption, then paints the caption itself, word-wrapped
// and centred in the contents area.
WrapButton::WrapButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent) {}

void WrapButton::paintEvent(QPaintEvent *) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Emptied so that the style does not draw the caption on one line beneath the wrapped one.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    p.setPen(option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                  QPalette::ButtonText));
    p.drawText(area.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextWordWrap, caption);
}
