// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// What assistive technology hears of the program's own controls beyond Qt's defaults: the
// calibration bar's value as the ratio it stands for, and the drawing surfaces as pictures.
// Installed once, before any window is made.
void installAccessibleInterfaces();

// Enter and the keypad's Enter press the push button that has the keyboard focus, as Space does,
// in every window of the program but its dialogs (which have a default button of their own).
// Installed on the application by the shell.
class EnterPressesButton : public QObject {
public:
    explicit EnterPressesButton(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
