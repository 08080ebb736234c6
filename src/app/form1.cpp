/*
 * Builds the program's first screen, a framed note with one button in front of it; clicking the
 * button has the shell show the second form.
 */
#include "app/form1.h"

#include "app/noteview.h"
#include "app/shell.h"
#include "app/twips.h"
#include "calibration/form2.h"

#include <QPushButton>

QWidget *Form1::createWindow() {
    // Has no parent, so it is a window of its own.
    auto *w = new QWidget;
    prepareTopLevel(w, twipsSize(11670, 8565));

    auto *OLE1 = new NoteView(QStringLiteral(":/notes/welcome-note"), true, w);
    OLE1->setObjectName(QStringLiteral("OLE1"));
    OLE1->setGeometry(twipsRect(570, 210, 9495, 6135));

    // Made after the note, so it stands in front of the note's lower edge.
    auto *Command1 = new QPushButton(QStringLiteral("AVANTI"), w);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(3600, 5640, 2895, 855));
    Command1->setAutoDefault(false);
    // With w as its context object, the connection ends when the window is destroyed.
    QObject::connect(Command1, &QPushButton::clicked, w, [this] { Command1_Click(); });
    return w;
}

void Form1::Command1_Click() {
    shell_.showScreen(shell_.form2());
}
