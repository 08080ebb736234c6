// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QRegion>
#include <QtGlobal>

#include <functional>
#include <optional>

class QObject;
class QWindow;

// What the drawing surfaces and the shell need to know of the window system beyond what Qt says:
// whether covering a window loses its picture, which part of a window shows on screen now, and
// the order in which its events were made.
//
// On X11 without a compositing manager the server keeps no picture of a covered part of a window
// and asks for it again with an expose event when it comes back into view; every expose carries
// the number of the last request of ours that the server had handled when it made the event, so
// that an expose can be told apart as made before or after a given moment. Elsewhere (Wayland,
// X11 under a compositing manager) each window's picture is kept whole while it is covered.
namespace WindowSystem {

// Starts following the window system's events; called once, before the first window is shown.
void install();

// True while the window manager shows one of our windows going to or coming from its icon (it
// moves the window's frame about on its own): the exposes this makes are no cover by another
// window.
bool inTransition();

// True where covering a window loses nothing of its picture.
bool keepsCoveredPictures();

// True where exposes come with their order (raw X11 exposes); elsewhere a surface learns of
// exposes through Qt's expose events.
bool hasOrderedExposes();

// The part of the window's client area that shows on screen now, in logical pixels, with the mark
// of this moment: an expose whose number comes before the mark was made before it. Asked only
// where covering loses the picture (see keepsCoveredPictures()).
struct Visible {
    QRegion region;
    quint16 mark = 0;
    bool ordered = false; // false: no mark, every expose counts as made after
};
Visible visibleNow(QWindow *window);

// True when an expose numbered `number` was made before the moment `mark` was taken.
inline bool madeBefore(quint16 number, quint16 mark) {
    return static_cast<qint16>(static_cast<quint16>(number - mark)) < 0;
}

// Whether the window manager has the window maximized, as it says on the window; nothing where it
// cannot tell (not X11, or a window manager that does not announce that it maximizes windows).
std::optional<bool> maximizedNow(QWindow *window);
// Asks the window manager to maximize the mapped window, as the user's maximize button would.
void askToMaximize(QWindow *window);

// Calls `then`, from the event loop, once every event the window system made for the window
// before now has been handled; nothing is called if `context` goes first.
void afterPendingEvents(QWindow *window, QObject *context, std::function<void()> then);

// Tells `listener` of each raw expose of the window, in logical pixels of its client area, with
// its number, instead of Qt: the listener repaints what it is told of. Until `context` goes. Only
// where hasOrderedExposes().
using ExposeListener = std::function<void(const QRect &region, quint16 number)>;
void listenToExposes(QWindow *window, QObject *context, ExposeListener listener);

} // namespace WindowSystem
