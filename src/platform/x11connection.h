// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <vector>

// One connection to the X server, as Qt opened it: the atoms the program names, interned once for
// this connection, and the native event filter that hands each X event to the units that follow
// it before Qt handles it. Nothing in the filter waits for the server: a handler only reads the
// event, keeps what it says and sends requests whose replies, if any, are taken later.
class X11Connection final : public QObject, public QAbstractNativeEventFilter {
public:
    // The connection of the running application; null where Qt does not run on X11.
    static xcb_connection_t *ofApplication();

    explicit X11Connection(xcb_connection_t *connection);
    ~X11Connection() override;

    xcb_connection_t *get() const { return connection_; }

    struct Atoms {
        xcb_atom_t wmState = XCB_ATOM_NONE;           // _NET_WM_STATE
        xcb_atom_t maximizedVert = XCB_ATOM_NONE;     // _NET_WM_STATE_MAXIMIZED_VERT
        xcb_atom_t maximizedHorz = XCB_ATOM_NONE;     // _NET_WM_STATE_MAXIMIZED_HORZ
        xcb_atom_t supported = XCB_ATOM_NONE;         // _NET_SUPPORTED
        xcb_atom_t compositor = XCB_ATOM_NONE;        // _NET_WM_CM_Sn of the display's screen
        xcb_atom_t sync = XCB_ATOM_NONE;              // the program's own round-trip message
        xcb_atom_t supportingWmCheck = XCB_ATOM_NONE; // _NET_SUPPORTING_WM_CHECK
        xcb_atom_t wmName = XCB_ATOM_NONE;            // _NET_WM_NAME
        xcb_atom_t utf8String = XCB_ATOM_NONE;        // UTF8_STRING
    };
    const Atoms &atoms() const { return atoms_; }

    // True when the window is one of the server's root windows (known from the connection's setup).
    bool isRoot(xcb_window_t window) const;
    // The root window of the window's screen, asked of the server.
    xcb_window_t rootOf(xcb_window_t window) const;

    // Sees every X event before Qt; returns true to keep it from Qt. Until the connection goes.
    using Handler = std::function<bool(const xcb_generic_event_t *event)>;
    void follow(Handler handler);

private:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override;

    xcb_connection_t *connection_;
    Atoms atoms_;
    std::vector<xcb_window_t> roots_;
    std::vector<Handler> handlers_;
};

// The replies the server sends for the requests of xcb, freed with them.
template <typename T> using X11Reply = std::unique_ptr<T, decltype(&free)>;
template <typename T> X11Reply<T> takeReply(T *reply) {
    return X11Reply<T>(reply, &free);
}
