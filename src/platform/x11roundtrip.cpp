// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11roundtrip.h"

#include "platform/x11connection.h"

#include <QWindow>

// Lets a callback run only after the events already under way to the program have been dealt with.
// afterPendingEvents files the callback in waiting_ under a fresh token and sends that token out
// in a client message; the handler registered here takes the entry back out by token when the
// message returns. The callback is then queued on its context, so it doesn't run inside the event
// handler.
X11RoundTrip::X11RoundTrip(X11Connection &x) : x_(x) {
    x_.follow([this](const xcb_generic_event_t *event) {
        // The server sets the top bit on events made by a send request, as this one is, so it is
        // masked off before comparing.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (x_.atoms().sync == XCB_ATOM_NONE || m->type != x_.atoms().sync)
            return false;
        // An unknown token yields an empty entry, and a context destroyed meanwhile reads as null:
        // either way nothing runs.
        const Waiting w = waiting_.take(m->data.data32[0]);
        if (w.context)
            QMetaObject::invokeMethod(w.context, w.then, Qt::QueuedConnection);
        return true;
    });
}

void X11RoundTrip::afterPendingEvents(QWindow *window, QObject *context,
                                      std::function<void()> then) {
    if (window == nullptr || x_.atoms().sync == XCB_ATOM_NONE) {
        QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
        return;
    }
    const quint32 token = nextToken_++;
    waiting_.insert(token, {context, std::move(then)});
    // An event sent to one of our own windows with no mask comes back to us only.
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = static_cast<xcb_window_t>(window->winId());
    m.type = x_.atoms().sync;
    m.data.data32[0] = token;
    xcb_send_event(x_.get(), 0, m.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&m));
    xcb_flush(x_.get());
}
