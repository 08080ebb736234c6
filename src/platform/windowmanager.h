// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

class QWindow;

// The window manager's state of a window, and the requests the program makes of it.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    // Whether the window manager has the window maximized, as it says on the window; nothing where
    // it cannot tell (no window manager that announces that it maximizes windows).
    virtual std::optional<bool> maximizedNow(QWindow *window) = 0;
    // Asks the window manager to maximize the mapped window, as the user's maximize button would.
    virtual void askToMaximize(QWindow *window) = 0;
    // Whether the window manager brings a window forward and makes it active only as it maps it,
    // ignoring the requests to raise or activate a mapped one, as Weston's for XWayland does (it
    // announces activation all the same, so it is known by its name).
    virtual bool forwardOnlyAtMap(QWindow *window) = 0;
};
