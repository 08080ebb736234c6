#include "app/messagebox.h"

#include "app/appname.h"

#include <QApplication>
#include <QMessageBox>

void QtMessageBox::show(const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, kApplicationName, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
