// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11windowmanager.h"

#include "platform/x11connection.h"

#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

// The atoms of a property, empty when it is not set.
std::vector<xcb_atom_t> atomsOf(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property) {
    // The length is counted in 32-bit units, so at most 1024 atoms are read and a longer list is
    // cut there.
    const auto reply = takeReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    // A property that is not set comes back with format 0 and so gives the empty list, as does a
    // failed request.
    if (!reply || reply->format != 32)
        return {};
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The value's length is in bytes: 8 bytes make 2 atoms.
    return std::vector<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
}

bool holdsBoth(const std::vector<xcb_atom_t> &atoms, const X11Connection::Atoms &a) {
    auto has = [&atoms](xcb_atom_t atom) {
        return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
    };
    return has(a.maximizedVert) && has(a.maximizedHorz);
}

} // namespace

// An empty result means the state can't be known, because there is no window, no root, or no
// support listed for both maximized atoms; false means it is known and the window is not maximized
// in both directions.
std::optional<bool> X11WindowManager::maximizedNow(QWindow *window) {
    if (window == nullptr)
        return std::nullopt;
    xcb_connection_t *c = x_.get();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = x_.rootOf(id);
    if (root == XCB_WINDOW_NONE || !holdsBoth(atomsOf(c, root, x_.atoms().supported), x_.atoms()))
        return std::nullopt;
    return holdsBoth(atomsOf(c, id, x_.atoms().wmState), x_.atoms());
}

// Only sends the request: the state changes if and when the window manager acts on it, so
// maximizedNow may still give the old answer right after this returns.
void X11WindowManager::askToMaximize(QWindow *window) {
    if (window == nullptr)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = x_.rootOf(id);
    if (root == XCB_WINDOW_NONE)
        return;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = id;
    e.type = x_.atoms().wmState;
    e.data.data32[0] = 1; // add
    e.data.data32[1] = x_.atoms().maximizedVert;
    e.data.data32[2] = x_.atoms().maximizedHorz;
    e.data.data32[3] = 1; // from an application
    // The event goes to the root window, with e.window naming the window meant; these masks
    // deliver it to the client that manages the root's children.
    xcb_send_event(x_.get(), 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&e));
    xcb_flush(x_.get());
}

// The window manager's name, on the window it names on the root window (_NET_SUPPORTING_WM_CHECK).
bool X11WindowManager::forwardOnlyAtMap(QWindow *window) {
    if (window == nullptr)
        return false;
    xcb_connection_t *c = x_.get();
    const xcb_window_t root = x_.rootOf(static_cast<xcb_window_t>(window->winId()));
    if (root == XCB_WINDOW_NONE)
        return false;
    const auto check = takeReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, x_.atoms().supportingWmCheck, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // Exactly one 32-bit window id must be there, since the value is dereferenced as one just
    // below.
    if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) != 4)
        return false;
    const xcb_window_t wm = *static_cast<const xcb_window_t *>(xcb_get_property_value(check.get()));
    const auto name = takeReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, wm, x_.atoms().wmName, x_.atoms().utf8String, 0, 64), nullptr));
    if (!name || name->format != 8)
        return false;
    // The property's bytes carry no terminating zero, so the length has to be passed along.
    const QByteArray text(static_cast<const char *>(xcb_get_property_value(name.get())),
                          xcb_get_property_value_length(name.get()));
    // The match is exact, case included; any failed lookup above also answers false.
    return text == "Weston WM";
}
