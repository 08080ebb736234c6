// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/form1.h"

#include "screens/controls.h"
#include "screens/screenhost.h"
#include "surface/twips.h"

#include <QPushButton>

QWidget *Form1::createWindow() {
    auto *w = new QWidget;
    prepareTopLevel(w, twipsSize(11670, 8565));

    // The button is made after the note, so it stands in front of the note's lower edge.
    using C = Control;
    // One row a control, in the order of Control's members.
    // clang-format off
    const Controls c(w, {
        {"OLE1", C::FramedNote, ":/notes/welcome-note", {570, 210, 9495, 6135}, 1,
         "Equazioni parametriche dell’ellisse", {}, nullptr, nullptr,
         "Esempio al capitolo «Curve di transizione tra ellissi». In questo esempio gli angolo al "
         "centro dell’ellisse sono rapportati tra loro mediante il loro valore parametrico dato da "
         "tan β = (m / q) · tan α. Pertanto i punti del perimetro dell’ ellisse sono dati dal loro "
         "valore parametrico: x = q · cos α, y = m · sin α."},
        {"Command1", C::Button, "AVANTI", {3600, 5640, 2895, 855}, 0},
    });
    // clang-format on
    QObject::connect(c.get<QPushButton>("Command1"), &QPushButton::clicked, w,
                     [this] { Command1_Click(); });
    c.get<QPushButton>("Command1")->setFocus();
    return w;
}

void Form1::Command1_Click() {
    shell_.showScreen(ScreenId::Form2);
}
