// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11connection.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

// Gives the X11 units one shared view of Qt's X connection: atoms and root windows are read once
// in the constructor, then each native event is passed to the handlers in the order they were
// added. The constructor needs a running application to install its filter on. Lookups in the
// stored values are local, while rootOf() may wait for the server.
xcb_connection_t *X11Connection::ofApplication() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Every atom is asked for at once and the replies taken after: one wait for the server in all.
X11Connection::X11Connection(xcb_connection_t *connection) : connection_(connection) {
    // The screen number is what follows the dot in the display's name, 0 without one.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dot = display.lastIndexOf('.');
    // For ":0.1" the dot follows the colon and gives 1; ":0" has no dot and "a.b:0" has one only
    // in the host part, so both give 0.
    const int screen = dot > display.lastIndexOf(':') ? display.mid(dot + 1).toInt() : 0;
    const QByteArray names[] = {"_NET_WM_STATE",
                                "_NET_WM_STATE_MAXIMIZED_VERT",
                                "_NET_WM_STATE_MAXIMIZED_HORZ",
                                "_NET_SUPPORTED",
                                "_NET_WM_CM_S" + QByteArray::number(screen),
                                "_CURVA_TRANSIZIONE_SYNC",
                                "_NET_SUPPORTING_WM_CHECK",
                                "_NET_WM_NAME",
                                "UTF8_STRING"};
    // Matched to `names` by position: a new atom goes at the same place in both lists.
    xcb_atom_t *into[] = {&atoms_.wmState,           &atoms_.maximizedVert, &atoms_.maximizedHorz,
                          &atoms_.supported,         &atoms_.compositor,    &atoms_.sync,
                          &atoms_.supportingWmCheck, &atoms_.wmName,        &atoms_.utf8String};
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const QByteArray &name : names)
        cookies.push_back(
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.constData()));
    for (size_t k = 0; k < cookies.size(); ++k) {
        // Replies are taken in the order of the requests. A failed one leaves XCB_ATOM_NONE, which
        // users of the atom have to check for.
        const auto reply = takeReply(xcb_intern_atom_reply(connection_, cookies[k], nullptr));
        *into[k] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem > 0;
         xcb_screen_next(&it))
        roots_.push_back(it.data->root);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Connection::~X11Connection() {
    // The application may already be gone when this is destroyed, and the filter registration with
    // it.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11Connection::isRoot(xcb_window_t window) const {
    return std::find(roots_.begin(), roots_.end(), window) != roots_.end();
}

xcb_window_t X11Connection::rootOf(xcb_window_t window) const {
    // With a single screen the answer is known without asking the server; otherwise this waits for
    // a reply, and gives XCB_WINDOW_NONE if the window no longer exists.
    if (roots_.size() == 1)
        return roots_.front();
    const auto tree =
        takeReply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    return tree ? tree->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

void X11Connection::follow(Handler handler) {
    handlers_.push_back(std::move(handler));
}

bool X11Connection::nativeEventFilter(const QByteArray &type, void *message, qintptr *) {
    if (type != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    bool keep = false;
    // The handler is called before `keep` is tested, so that one keeping the event from Qt does
    // not hide it from the rest. The list is walked in place: follow() must not be called from a
    // handler.
    for (const Handler &h : handlers_)
        keep = h(event) || keep;
    return keep;
}
