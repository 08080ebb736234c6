// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/calibrationbar.h"
#include "screens/screen.h"

class QLabel;
class QLineEdit;
class QPushButton;
class Surface;
class SurfaceWidget;

// The calibration screen's window and its controls.
class Form2Window : public QWidget {
public:
    SurfaceWidget *surface = nullptr;
    CalibrationBar *HScroll1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QLabel *Label1 = nullptr;
};

// The calibration screen: the user stretches a test circle with the scroll bar until it looks
// round; the height-to-width ratio so found, Incr, sets the vertical scale of every plot.
class Form2 : public Screen {
public:
    using Screen::Screen;

    QString name() const override { return QStringLiteral("Form2"); }

    void Form_Activate() override;
    QList<ActivationListener *> activationListeners() const override;
    void HScroll1_Change();
    void Command1_Click();
    void Command3_Click();

    // The drawing routines, on any surface.
    void activate(Surface &surface);
    void scrollChanged(int value, Surface &surface);
    void COORDINATE(Surface &surface);
    void TRACCIA(Surface &surface);

    Form2Window *ui() const { return static_cast<Form2Window *>(window()); }

    // The screen's variables.
    // (Incr, the ratio this screen finds, is the lesson's.)
    float P1 = 0.0f;
    float CX = 0.0f;
    float CY = 0.0f;
    double XR = 0.0;
    double YR = 0.0;

    // Incr as the field shows it, in the user's locale.
    static QString ratioText(double ratio);

protected:
    QWidget *createWindow() override;

private:
    void showRatio();
};
