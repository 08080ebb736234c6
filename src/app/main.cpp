// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nosettings.h"
#include "app/platformchoice.h"
#include "app/shell.h"
#include "app/translations.h"
#include "screens/controls.h"
#include "screens/form1.h"
#include "screens/messagebox.h"
#include "screens/pngresource.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QThreadPool>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include <malloc.h>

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
    // Before the first thread starts. glibc gives each thread that allocates an arena of its own,
    // up to eight a core, each a 64 MB reservation of address space: the long plots' pool threads
    // alone would take one a core. Their allocations are a few small reports a chunk of steps, so
    // they share one arena, and the main thread keeps its own.
    mallopt(M_ARENA_MAX, 2);
    const QByteArray platform =
        chosenPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    // Qt draws its larger fills and image conversions on a thread pool, which would start
    // several threads with the first screen. In Qt 6.8 (Debian 13) that pool is one of Qt's own,
    // which this switch turns off, so that Qt paints on the calling thread; in Qt 6.4 (Debian 12)
    // it is Qt's global pool, kept at one thread below. The long runs have a pool of their own.
    if (!qEnvironmentVariableIsSet("QT_NO_GUI_THREADPOOL"))
        qputenv("QT_NO_GUI_THREADPOOL", "1");
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    keepNoSettings();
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
    QGuiApplication::setDesktopFileName(QStringLiteral("it.curvaditransizione.CurvaDiTransizione"));

    QtMessageBox messages;
    Shell shell(messages, [] { QCoreApplication::exit(0); });
    shell.start();
    return app.exec();
}
