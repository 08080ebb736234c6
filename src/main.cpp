#include "app/controls.h"
#include "app/messagebox.h"
#include "app/shell.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt stops with a fatal message, and an abort, when it cannot open a display; the program says
// so in one line instead and ends with status 1.
void startupMessages(QtMsgType type, const QMessageLogContext &, const QString &) {
    if (type == QtFatalMsg) {
        std::fputs("curva-transizione: no display can be opened; start the program from a "
                   "graphical desktop\n",
                   stderr);
        std::_Exit(EXIT_FAILURE);
    }
}

} // namespace

int main(int argc, char *argv[]) {
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    useDialogFont();

    QtMessageBox messages;
    Shell shell(messages, [] { QCoreApplication::exit(0); });
    shell.start();
    return app.exec();
}
