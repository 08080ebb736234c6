// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <functional>

// What the program knows of the window system before QApplication exists.
struct PlatformFacts {
    QByteArray qpaPlatform;       // QT_QPA_PLATFORM as the user set it
    QByteArray waylandDisplay;    // WAYLAND_DISPLAY
    QByteArray display;           // DISPLAY: XWayland's, on a Wayland desktop
    int qtMajor = 0, qtMinor = 0; // the Qt the program runs on
    // Whether the program was built with its own activation for Wayland (on Qt 6.5 and later,
    // whose application tells the program its Wayland connection).
    bool ownActivation = false;
    // Whether the Wayland compositor offers xdg-activation-v1; asked only where the choice
    // depends on it (it connects to the compositor).
    std::function<bool()> offersActivation;
};

// The window-system platform the program asks Qt for; empty to leave the choice to Qt.
//
// A Wayland client cannot bring one of its own windows to the front when a button asks for it
// ("RIPRENDI", "AVANTI") unless the compositor offers the activation protocol, and it is drawn at
// the desktop's fractional scale only where Qt speaks the fractional-scale protocol: Qt 6.5 and
// later do both. Qt's own activation asks with the serial of the button's release, which GNOME's
// compositor refuses, so the program asks with the press's: natively only where it was built
// with that activation. Where any of these is missing the program runs through XWayland, whose
// window manager raises and activates windows as on X11. Natively the choice is "wayland;xcb",
// so that a missing Wayland plugin still starts the program through XWayland. The version is the
// one the program runs on: the platform plugin Qt loads is the running Qt's. A platform the user
// set is left as it is.
inline QByteArray chosenPlatform(const PlatformFacts &facts) {
    if (!facts.qpaPlatform.isEmpty() || facts.waylandDisplay.isEmpty() || facts.display.isEmpty())
        return {};
    const bool qtDoesAll = facts.qtMajor > 6 || (facts.qtMajor == 6 && facts.qtMinor >= 5);
    if (qtDoesAll && facts.ownActivation && facts.offersActivation && facts.offersActivation())
        return QByteArrayLiteral("wayland;xcb");
    return QByteArrayLiteral("xcb");
}
