// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;
class QWindow;

// The event round trip: a call that comes once every event the window system made before it was
// asked for has been handled.
class RoundTrip {
public:
    virtual ~RoundTrip() = default;

    // Calls `then`, from the event loop, once every event the window system made for the window
    // before now has been handled; nothing is called if `context` goes first.
    virtual void afterPendingEvents(QWindow *window, QObject *context,
                                    std::function<void()> then) = 0;
};
