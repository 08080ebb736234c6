#include "app/controls.h"
#include "app/form1.h"
#include "app/messagebox.h"
#include "app/pngresource.h"
#include "app/shell.h"
#include "app/translations.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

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
    loadQtItalian();

    QIcon icon;
    for (int side : {16, 32, 64, 128})
        icon.addPixmap(QPixmap::fromImage(
            readPngResource(QStringLiteral(":/icons/curva-transizione-%1.png").arg(side))));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("curva-transizione"));

    QtMessageBox messages;
    Shell shell(messages, [] { QCoreApplication::exit(0); });
    shell.start();
    // For the package check only: say that the welcome screen came up, and end.
    if (qEnvironmentVariableIsSet("CURVA_CHECK_START")) {
        QTimer::singleShot(0, &app, [&shell] {
            QWidget *w = shell.form1().window();
            const bool shown = w != nullptr && w->isVisible() && w->windowTitle() == "Form1";
            std::puts(shown ? "Form1 shown" : "Form1 not shown");
            QCoreApplication::exit(shown ? 0 : 1);
        });
    }
    return app.exec();
}
