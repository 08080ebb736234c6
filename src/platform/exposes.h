// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegion>

#include <functional>

class QObject;
class QWindow;

// Exposes and what shows: which parts of a window the window system laid bare and asks to have
// drawn again, and which part of it shows on screen now.
//
// Where covering a window loses its picture (X11 without a compositing manager), the window
// system asks for a covered part again when it comes back into view. A surface that keeps no
// picture of its own wipes what the window system lost, and needs to tell an expose made before
// it began to draw from one made after.
class Exposes {
public:
    virtual ~Exposes() = default;

    // True where covering a window loses its picture. Asked of the window system each time: a
    // compositing manager may start or stop while the program runs.
    virtual bool losesCovered() = 0;

    // Told of each expose of the window, as a region of its client area in logical pixels, before
    // Qt repaints it; `beforeMark` when it was made before the window's last mark (see
    // markShowing()), or while the window manager moves the window's frame about on its own (the
    // window going to or coming from its icon), which is no cover by another window. Until
    // `context` goes. The listener repaints what it is told of: where exposes are taken raw, Qt
    // is not told of them.
    using Listener = std::function<void(const QRegion &region, bool beforeMark)>;
    virtual void watch(QWindow *window, QObject *context, Listener listener) = 0;

    // Calls `then`, from the event loop, once the window shows on screen: mapped, and its window
    // manager's frame too, which may come some time after Qt takes the window as exposed. Nothing
    // is called if `context` goes first.
    virtual void whenShown(QWindow *window, QObject *context, std::function<void()> then) = 0;

    // The part of the window's client area that shows on screen now, in logical pixels; the
    // window's exposes made before now are told from here on as made before the mark.
    virtual QRegion markShowing(QWindow *window) = 0;
};
