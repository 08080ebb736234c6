// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platformchoice.h"
#include "app/process.h"
#include "app/shell.h"
#include "app/translations.h"
#include "platform/waylandactivation.h"
#include "platform/waylandprobe.h"
#include "screens/controls.h"
#include "screens/form1.h"
#include "screens/messagebox.h"
#include "screens/pngresource.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QVersionNumber>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt stops with a fatal message, and an abort, when it cannot open a display; the program says
// so in one line instead and ends with status 1.
void startupMessages(QtMsgType type, const QMessageLogContext &, const QString &) {
    // While this handler is installed, messages that are not fatal are dropped.
    if (type == QtFatalMsg) {
        std::fputs("curva-transizione: no display can be opened; start the program from a "
                   "graphical desktop\n",
                   stderr);
        // _Exit ends the process at once, before Qt would abort, and runs no destructors or atexit
        // handlers.
        std::_Exit(EXIT_FAILURE);
    }
}

} // namespace

// The order matters: the environment is settled before QApplication picks its platform plugin, and
// font and icon are set before the shell makes its first window.
int main(int argc, char *argv[]) {
    prepareProcess();
    const QVersionNumber qt = QVersionNumber::fromString(QLatin1String(qVersion()));
    const QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    // With both display variables set, no platform set and Qt 6.4, the version test fails first:
    // the result is "xcb" and the compositor is not asked.
    const QByteArray platform =
        chosenPlatform({qgetenv("QT_QPA_PLATFORM"), waylandDisplay, qgetenv("DISPLAY"),
                        qt.majorVersion(), qt.minorVersion(), WaylandActivation::built,
                        [&] { return waylandOffers(waylandDisplay, "xdg_activation_v1"); }});
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    // Held only while QApplication is constructed, so a later fatal message is not reported as a
    // missing display.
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
    // Declared after app and messages, the shell is destroyed before both; it keeps a reference to
    // messages.
    Shell shell(messages, [] { QCoreApplication::exit(0); });
    shell.start();
    return app.exec();
}
