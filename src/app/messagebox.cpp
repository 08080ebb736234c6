#include "app/messagebox.h"

#include "app/appname.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

void QtMessageBox::show(const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, kApplicationName, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.button(QMessageBox::Ok)->setIcon(QIcon()); // a plain OK, as the box has no icon either
    box.exec();
}
