// SPDX-License-Identifier: GPL-3.0-or-later
// Writes where each named control of the four screens lies in its window at 100 %, one line a
// control: "SCREEN NAME X Y WIDTH HEIGHT", in logical pixels from the client area's top-left
// corner. The screens are made from their control tables as the program makes them, on Qt's
// offscreen platform. The end-to-end scripts click controls by their names through this table
// (tests/e2e/controls.txt, read by lib.sh); the test e2e_control_places compares the two.
//   controlplaces [FILE]     without FILE, to the standard output
#include "app/shell.h"
#include "screens/form1.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "screens/form4.h"
#include "support.h"

#include <QApplication>
#include <QTextStream>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quietOffscreen();
    MessageRecorder messages;
    Shell shell(messages, [] {});
    QString table;
    QTextStream out(&table);
    for (Screen *screen : std::initializer_list<Screen *>{&shell.form1(), &shell.form2(),
                                                          &shell.form3(), &shell.form4()}) {
        screen->ensureWindow();
        const QWidget *window = screen->window();
        // The controls in the order their tables make them; Qt's own parts of a widget are named
        // "qt_…", and the table's controls are the only others with a name.
        for (const QWidget *control : window->findChildren<QWidget *>()) {
            const QString name = control->objectName();
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
                continue;
            const QPoint at = control->mapTo(window, QPoint(0, 0));
            out << screen->name() << ' ' << name << ' ' << at.x() << ' ' << at.y() << ' '
                << control->width() << ' ' << control->height() << '\n';
        }
    }
    out.flush();
    std::fputs(table.toUtf8().constData(), stdout);
    return 0;
}
