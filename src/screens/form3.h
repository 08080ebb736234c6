// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/screen.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The parameters screen's window and its controls.
class Form3Window : public QWidget {
public:
    QLabel *Label1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLineEdit *Text3 = nullptr;
    QLineEdit *Text4 = nullptr;
    QLineEdit *Text6 = nullptr;
    QLineEdit *Text7 = nullptr;
    QLineEdit *Text8 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QWidget *OLE1 = nullptr;
};

// The parameters screen: the semi-axes of the two ellipses and the three angles of the
// transition curve, and the colour index from which the plot takes its colours.
class Form3 : public Screen {
public:
    using Screen::Screen;

    QString name() const override { return QStringLiteral("Form3"); }

    void Form_Activate() override;
    void Command1_Click();
    void Command2_Click();

    void LeggiText1();
    void LeggiText2();
    void LeggiText3();
    void LeggiText4();
    void LeggiText6();
    void LeggiText7();
    void LeggiText8();

    Form3Window *ui() const { return static_cast<Form3Window *>(window()); }

    // The seven values the readers write (VALa, VALb, VALc, VALd, ALFA0, ALFA1, ALFAn) and the
    // colour index Miocolor are the lesson's.

protected:
    QWidget *createWindow() override;

private:
    // The reader of the k-th field, in the order "AVANTI" reads them.
    void read(int k);
};
