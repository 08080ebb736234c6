// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/screen.h"

// The welcome screen: the note with the ellipse formulas and "AVANTI".
class Form1 : public Screen {
public:
    using Screen::Screen;

    QString name() const override { return QStringLiteral("Form1"); }
    bool opensMaximized() const override { return false; }
    bool hasActivation() const override { return false; }

    void Command1_Click();

protected:
    QWidget *createWindow() override;
};
