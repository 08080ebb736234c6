// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollBar>

// A horizontal scroll bar driven by the keyboard as its arrows are: the right arrow key raises the
// value as the right arrow button does, the left one lowers it (Qt's scroll bars invert them); and
// it shows a focus frame while it has the focus, as the style draws for other controls.
class CalibrationBar : public QScrollBar {
    Q_OBJECT

public:
    explicit CalibrationBar(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
