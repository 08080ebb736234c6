// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/windowsystem.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

xcb_connection_t *connection() {
    if (!onX11())
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&free)>;
template <typename T> Reply<T> take(T *reply) {
    return Reply<T>(reply, &free);
}

// Native pixels of the window to its logical pixels, rounded outwards.
QRect toLogical(const QRect &native, qreal ratio) {
    if (ratio == 1.0)
        return native;
    const int left = static_cast<int>(std::floor(native.left() / ratio));
    const int top = static_cast<int>(std::floor(native.top() / ratio));
    const int right = static_cast<int>(std::ceil((native.right() + 1) / ratio));
    const int bottom = static_cast<int>(std::ceil((native.bottom() + 1) / ratio));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The filter that sees every X event before Qt handles it: the marks that afterPendingEvents()
// sends to the program itself, and the exposes that surfaces listen to.
class X11Events final : public QAbstractNativeEventFilter {
public:
    static X11Events &instance() {
        static X11Events *events = [] {
            auto *e = new X11Events;
            QCoreApplication::instance()->installNativeEventFilter(e);
            return e;
        }();
        return *events;
    }

    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> then;
    };
    struct Listening {
        QPointer<QObject> context;
        QPointer<QWindow> window;
        WindowSystem::ExposeListener listener;
    };

    xcb_atom_t syncAtom = XCB_ATOM_NONE;
    quint32 nextToken = 1;
    QHash<quint32, Waiting> waiting;
    std::vector<Listening> listening;
    // The window manager's frames of our windows, each with the window it holds, and those of them
    // that are on screen while the window they hold is not: a frame that the window manager moves
    // or shrinks on its own, as it shows a window going to or coming from its icon.
    QHash<xcb_window_t, xcb_window_t> frames;
    QSet<xcb_window_t> emptyFrames;

    void frameEvent(xcb_connection_t *c, uint8_t kind, const xcb_generic_event_t *event) {
        if (kind == XCB_REPARENT_NOTIFY) {
            const auto *e = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            if (e->event != e->window)
                return; // a frame's own notice of a child
            for (auto f = frames.begin(); f != frames.end();) {
                if (f.value() == e->window) {
                    emptyFrames.remove(f.key());
                    f = frames.erase(f);
                } else {
                    ++f;
                }
            }
            const auto tree = take(xcb_query_tree_reply(c, xcb_query_tree(c, e->window), nullptr));
            if (!tree || e->parent == tree->root)
                return;
            frames.insert(e->parent, e->window);
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, e->parent, XCB_CW_EVENT_MASK, &mask);
            updateFrame(c, e->parent);
        } else if (kind == XCB_MAP_NOTIFY || kind == XCB_UNMAP_NOTIFY) {
            const xcb_window_t w =
                kind == XCB_MAP_NOTIFY
                    ? reinterpret_cast<const xcb_map_notify_event_t *>(event)->window
                    : reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window;
            if (frames.contains(w)) {
                updateFrame(c, w);
            } else {
                for (auto f = frames.cbegin(); f != frames.cend(); ++f) {
                    if (f.value() == w)
                        updateFrame(c, f.key());
                }
            }
        } else if (kind == XCB_DESTROY_NOTIFY) {
            const auto *e = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
            frames.remove(e->window);
            emptyFrames.remove(e->window);
        }
    }

    // Asked of the server after the events were selected, so that no later change goes unseen.
    void updateFrame(xcb_connection_t *c, xcb_window_t frame) {
        const auto f =
            take(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, frame), nullptr));
        const auto w = take(xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, frames.value(frame)), nullptr));
        if (f && w && f->map_state != XCB_MAP_STATE_UNMAPPED &&
            w->map_state == XCB_MAP_STATE_UNMAPPED)
            emptyFrames.insert(frame);
        else
            emptyFrames.remove(frame);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_CLIENT_MESSAGE) {
            const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (syncAtom == XCB_ATOM_NONE || m->type != syncAtom)
                return false;
            const Waiting w = waiting.take(m->data.data32[0]);
            if (w.context)
                QMetaObject::invokeMethod(w.context, w.then, Qt::QueuedConnection);
            return true;
        }
        if (kind == XCB_REPARENT_NOTIFY || kind == XCB_MAP_NOTIFY || kind == XCB_UNMAP_NOTIFY ||
            kind == XCB_DESTROY_NOTIFY) {
            if (xcb_connection_t *c = connection())
                frameEvent(c, kind, event);
            return false;
        }
        if (kind == XCB_EXPOSE) {
            const auto *e = reinterpret_cast<const xcb_expose_event_t *>(event);
            std::erase_if(listening, [](const Listening &l) { return !l.context || !l.window; });
            // A listener may add another one: walk a copy.
            const std::vector<Listening> now = listening;
            bool heard = false;
            for (const Listening &l : now) {
                if (l.window && l.context && l.window->winId() == e->window) {
                    l.listener(toLogical(QRect(e->x, e->y, e->width, e->height),
                                         l.window->devicePixelRatio()),
                               e->sequence);
                    heard = true;
                }
            }
            // Qt merges into an expose every later expose of the window already read from the
            // server, and those never pass this filter: a window manager that uncovers a window
            // in several steps (xfwm4, Marco) would have them unheard. A heard expose is the
            // listener's alone, which repaints it.
            return heard;
        }
        return false;
    }
};

} // namespace

namespace WindowSystem {

void install() {
    if (connection() != nullptr)
        X11Events::instance();
}

bool inTransition() {
    return connection() != nullptr && !X11Events::instance().emptyFrames.isEmpty();
}

bool keepsCoveredPictures() {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    xcb_connection_t *c = connection();
    if (c == nullptr)
        return false;
    // A compositing manager owns the selection _NET_WM_CM_Sn of the screen it composites.
    static const xcb_atom_t cm = [c] {
        // The screen number is what follows the dot in the display's name, 0 without one.
        const QByteArray display = qgetenv("DISPLAY");
        const qsizetype dot = display.lastIndexOf('.');
        const int screen = dot > display.lastIndexOf(':') ? display.mid(dot + 1).toInt() : 0;
        return atom(c, "_NET_WM_CM_S" + QByteArray::number(screen));
    }();
    if (cm == XCB_ATOM_NONE)
        return false;
    const auto owner =
        take(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, cm), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool hasOrderedExposes() {
    return connection() != nullptr;
}

// The window's rectangle on the root window, less every mapped window above its top-level frame
// in the stacking order, asked of the server in one go.
Visible visibleNow(QWindow *window) {
    Visible v;
    const QRect all(QPoint(), window->size());
    v.region = all;
    xcb_connection_t *c = connection();
    if (c == nullptr)
        return v;
    const auto id = static_cast<xcb_window_t>(window->winId());

    const xcb_query_tree_cookie_t first = xcb_query_tree(c, id);
    v.mark = static_cast<quint16>(first.sequence);
    v.ordered = true;
    const xcb_get_geometry_cookie_t ownGeometry = xcb_get_geometry(c, id);
    const xcb_get_window_attributes_cookie_t ownAttributes = xcb_get_window_attributes(c, id);
    auto tree = take(xcb_query_tree_reply(c, first, nullptr));
    auto geometry = take(xcb_get_geometry_reply(c, ownGeometry, nullptr));
    auto attributes = take(xcb_get_window_attributes_reply(c, ownAttributes, nullptr));
    if (!tree || !geometry || !attributes)
        return v;
    // A window whose frame is not mapped yet (one coming back from minimized) shows nothing.
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
        v.region = QRegion();
        return v;
    }
    const xcb_window_t root = tree->root;
    const auto origin = take(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
    if (!origin)
        return v;
    const QRect onRoot(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    QRegion shows(onRoot);
    // The ancestor that is a child of the root: the window manager's frame, or the window itself.
    // Each ancestor cuts what shows of the window to its own rectangle (a frame that the window
    // manager is still growing, say).
    xcb_window_t top = id;
    while (tree && tree->parent != root && tree->parent != XCB_WINDOW_NONE) {
        top = tree->parent;
        const auto at = take(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, top, root, 0, 0), nullptr));
        const auto size = take(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
        if (at && size)
            shows &= QRect(at->dst_x, at->dst_y, size->width, size->height);
        tree = take(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
    }
    auto stack = take(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!stack)
        return v;
    const xcb_window_t *children = xcb_query_tree_children(stack.get());
    const int count = xcb_query_tree_children_length(stack.get());
    int at = 0;
    while (at < count && children[at] != top)
        ++at;
    std::vector<xcb_get_window_attributes_cookie_t> above;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (int k = at + 1; k < count; ++k) {
        above.push_back(xcb_get_window_attributes(c, children[k]));
        geometries.push_back(xcb_get_geometry(c, children[k]));
    }
    for (size_t k = 0; k < above.size(); ++k) {
        auto a = take(xcb_get_window_attributes_reply(c, above[k], nullptr));
        auto g = take(xcb_get_geometry_reply(c, geometries[k], nullptr));
        if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE &&
            a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            shows -=
                QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    }
    shows.translate(-onRoot.topLeft());
    QRegion logical;
    for (const QRect &r : shows)
        logical += toLogical(r, window->devicePixelRatio());
    v.region = logical & all;
    return v;
}

namespace {

// The atoms of a property, empty when it is not set.
std::vector<xcb_atom_t> atomsOf(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property) {
    const auto reply = take(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    return std::vector<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
}

struct MaximizeAtoms {
    xcb_atom_t state, vertical, horizontal;
};

MaximizeAtoms maximizeAtoms(xcb_connection_t *c) {
    static const MaximizeAtoms atoms{atom(c, "_NET_WM_STATE"),
                                     atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                     atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ")};
    return atoms;
}

bool holdsBoth(const std::vector<xcb_atom_t> &atoms, const MaximizeAtoms &m) {
    auto has = [&atoms](xcb_atom_t a) {
        return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
    };
    return has(m.vertical) && has(m.horizontal);
}

xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window) {
    const auto tree = take(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return tree ? tree->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

} // namespace

// The window manager lists on the root window (_NET_SUPPORTED) the states it keeps, and keeps
// those of each window on it (_NET_WM_STATE).
std::optional<bool> maximizedNow(QWindow *window) {
    xcb_connection_t *c = connection();
    if (c == nullptr || window == nullptr)
        return std::nullopt;
    const MaximizeAtoms m = maximizeAtoms(c);
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = rootOf(c, id);
    if (root == XCB_WINDOW_NONE || !holdsBoth(atomsOf(c, root, atom(c, "_NET_SUPPORTED")), m))
        return std::nullopt;
    return holdsBoth(atomsOf(c, id, m.state), m);
}

void askToMaximize(QWindow *window) {
    xcb_connection_t *c = connection();
    if (c == nullptr || window == nullptr)
        return;
    const MaximizeAtoms m = maximizeAtoms(c);
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = rootOf(c, id);
    if (root == XCB_WINDOW_NONE)
        return;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = id;
    e.type = m.state;
    e.data.data32[0] = 1; // add
    e.data.data32[1] = m.vertical;
    e.data.data32[2] = m.horizontal;
    e.data.data32[3] = 1; // from an application
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&e));
    xcb_flush(c);
}

void afterPendingEvents(QWindow *window, QObject *context, std::function<void()> then) {
    xcb_connection_t *c = connection();
    if (c == nullptr || window == nullptr) {
        QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
        return;
    }
    X11Events &events = X11Events::instance();
    if (events.syncAtom == XCB_ATOM_NONE)
        events.syncAtom = atom(c, "_CURVA_TRANSIZIONE_SYNC");
    const quint32 token = events.nextToken++;
    events.waiting.insert(token, {context, std::move(then)});
    // An event sent to one of our own windows with no mask comes back to us, behind every event
    // the server made before it.
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = static_cast<xcb_window_t>(window->winId());
    m.type = events.syncAtom;
    m.data.data32[0] = token;
    xcb_send_event(c, 0, m.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&m));
    xcb_flush(c);
}

void listenToExposes(QWindow *window, QObject *context, ExposeListener listener) {
    if (connection() == nullptr)
        return;
    X11Events::instance().listening.push_back({context, window, std::move(listener)});
}

} // namespace WindowSystem
