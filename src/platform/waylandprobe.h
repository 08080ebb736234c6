// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Whether the Wayland compositor named `display` (as WAYLAND_DISPLAY names it) announces the
// global `interface`: a connection of its own, one round trip, and closed again. False when no
// compositor answers, and where the compositor was handed to the program as a socket
// (WAYLAND_SOCKET), which only one connection may take: Qt's.
bool waylandOffers(const QByteArray &display, const char *interface);
