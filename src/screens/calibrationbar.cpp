// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/calibrationbar.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

// Maps scroll positions to the values they stand for and back, and reports the chosen value to
// assistive technology. The screen sets the scale first, then calls showValue whenever its choice
// changes; that value is stored apart from the position, and neither updates the other. Key
// handling and painting add to the base class, which still does the rest.
CalibrationBar::CalibrationBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void CalibrationBar::setScale(double offset, double step) {
    offset_ = offset;
    step_ = step;
}

int CalibrationBar::positionOf(double value) const {
    // With offset 0.5 and step 0.01, the value 0.75 gives position 25; values beyond the range
    // stop at its nearest end.
    return qBound(minimum(), qRound((value - offset_) / step_), maximum());
}

void CalibrationBar::showValue(double value, const QString &text) {
    if (value == shownValue_ && text == shownText_)
        return;
    // Stored before the event goes out, so that a listener querying the bar in response gets the
    // new value and text.
    shownValue_ = value;
    shownText_ = text;
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}

void CalibrationBar::keyPressEvent(QKeyEvent *event) {
    // Some platforms flag arrow keys as keypad keys. Arrows with Shift, Ctrl or Alt go to the base
    // class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Right) {
            triggerAction(SliderSingleStepAdd);
            return;
        }
        if (event->key() == Qt::Key_Left) {
            triggerAction(SliderSingleStepSub);
            return;
        }
    }
    QScrollBar::keyPressEvent(event);
}

void CalibrationBar::paintEvent(QPaintEvent *event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter p(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    // Shown from the start, not only after the focus moved by the keyboard: the bar has the
    // focus when its screen opens, and the keys drive it.
    frame.state |= QStyle::State_KeyboardFocusChange;
    frame.rect = rect().adjusted(1, 1, -1, -1);
    frame.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &p, this);
}
