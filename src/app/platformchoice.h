// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The window-system platform the program asks Qt for, from QT_QPA_PLATFORM, WAYLAND_DISPLAY and
// DISPLAY; empty to leave the choice to Qt.
//
// On a Wayland desktop that offers XWayland the program runs as an X11 client. A Wayland client
// cannot bring one of its own windows to the front when a button asks for it ("RIPRENDI",
// "AVANTI"): the compositor decides, and GNOME's refuses what Qt asks. Through XWayland the
// window manager raises and activates them as on X11, and the pictures are kept by the
// compositor as on any Wayland desktop. A platform the user set is left as it is.
inline QByteArray chosenPlatform(const QByteArray &qpaPlatform, const QByteArray &waylandDisplay,
                                 const QByteArray &display) {
    if (qpaPlatform.isEmpty() && !waylandDisplay.isEmpty() && !display.isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}
