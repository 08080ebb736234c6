// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// A push button whose caption wraps onto several lines when it is wider than the button, as
// the long captions of the calibration and plot screens need.
class WrapButton : public QPushButton {
    Q_OBJECT

public:
    explicit WrapButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
