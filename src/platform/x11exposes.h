// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/exposes.h"

#include <QHash>
#include <QPointer>
#include <QWindow>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <optional>
#include <vector>

class X11Connection;

// True when an event numbered `number` was made before the request numbered `mark` reached the
// server: the server numbers each event with the last request of ours it had handled, in 16 bits.
inline bool madeBefore(quint16 number, quint16 mark) {
    return static_cast<qint16>(static_cast<quint16>(number - mark)) < 0;
}

// Raw X11 exposes, taken from the event filter before Qt repaints, each with the number that
// orders it against the program's requests; what shows asked of the server as one stacking walk.
//
// Without a compositing manager the server keeps no picture of a covered part of a window and
// asks for it again with an expose when it comes back into view. The window manager's frames of
// our windows are followed from their events alone, so that the filter never waits for the
// server: a frame on screen while the window it holds is not is one the window manager moves
// about on its own, as it shows the window going to or coming from its icon.
class X11Exposes final : public Exposes {
public:
    explicit X11Exposes(X11Connection &x);

    bool losesCovered() override;
    void watch(QWindow *window, QObject *context, Listener listener) override;
    void whenShown(QWindow *window, QObject *context, std::function<void()> then) override;
    QRegion markShowing(QWindow *window) override;

    // True while a frame of ours shows with its window unmapped.
    bool inTransition();

private:
    struct Frame {
        xcb_window_t client = XCB_WINDOW_NONE;
        bool mapped = false;
        // Whether the frame was mapped when it took our window, asked as it did; an event of the
        // frame's made after the question supersedes the answer.
        std::optional<xcb_get_window_attributes_cookie_t> asked;
    };
    struct Watch {
        QPointer<QObject> context;
        QPointer<QWindow> window;
        Listener listener;
    };
    struct Awaited {
        QPointer<QObject> context;
        xcb_window_t window;
        std::function<void()> then;
    };
    struct Mark {
        quint16 number = 0;
        bool open = false; // exposes made before the mark may still come
    };

    bool handle(const xcb_generic_event_t *event);
    // Whether the program holds the window shown (the window manager may have it minimized).
    static bool heldVisible(xcb_window_t client);
    void reparented(const xcb_reparent_notify_event_t *e);
    void mapChanged(xcb_window_t window, bool mapped, quint16 number);
    bool exposed(const xcb_expose_event_t *e);
    void takeAnswers();

    X11Connection &x_;
    QHash<xcb_window_t, Frame> frames_;
    QHash<xcb_window_t, bool> mapped_; // our windows, as their own map events tell
    std::vector<Watch> watches_;
    std::vector<Awaited> awaited_; // until the window's next expose
    QHash<xcb_window_t, Mark> marks_;
};
