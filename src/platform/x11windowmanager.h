// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/windowmanager.h"

class X11Connection;

// The window manager's state of a window as it keeps it on the window (_NET_WM_STATE), among the
// states it lists on the root window as kept (_NET_SUPPORTED); maximize asked as a client message
// to the root window. Asked of the server when asked, never from the event filter.
class X11WindowManager final : public WindowManager {
public:
    explicit X11WindowManager(X11Connection &x) : x_(x) {}

    std::optional<bool> maximizedNow(QWindow *window) override;
    void askToMaximize(QWindow *window) override;
    bool forwardOnlyAtMap(QWindow *window) override;

private:
    X11Connection &x_;
};
