// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollBar>

// A horizontal scroll bar driven by the keyboard as its arrows are: the right arrow key raises the
// value as the right arrow button does, the left one lowers it (Qt's scroll bars invert them); and
// it shows a focus frame while it has the focus, as the style draws for other controls.
//
// Assistive technology hears the value the bar stands for, not its position: the screen says
// which value a position gives (scale) and which value, with its text, is chosen now (showValue).
class CalibrationBar : public QScrollBar {
    Q_OBJECT

public:
    explicit CalibrationBar(QWidget *parent = nullptr);

    // The value at a position is offset + step · position.
    void setScale(double offset, double step);
    double valueAt(int position) const { return offset_ + step_ * position; }
    int positionOf(double value) const;
    double step() const { return step_; }

    // The value chosen, and its text as the screen shows it; assistive technology is told when
    // it changes.
    void showValue(double value, const QString &text);
    double shownValue() const { return shownValue_; }
    QString shownText() const { return shownText_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double offset_ = 0;
    double step_ = 1;
    double shownValue_ = 0;
    QString shownText_;
};
