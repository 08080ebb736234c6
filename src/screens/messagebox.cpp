// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/messagebox.h"

#include "screens/appname.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

void makeProgramDialog(QWidget &dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
}

// A button of our own rather than the standard OK: the standard one looks up a themed icon, only
// to have it taken off again, and that lookup loads every image format the toolkit has.
void QtMessageBox::show(const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, kApplicationName, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    makeProgramDialog(box);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // Wide enough that the window manager shows the whole title over it, however short the text.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(kMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}
