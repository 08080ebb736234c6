// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11exposes.h"

#include "platform/outwards.h"
#include "platform/x11connection.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/xcbext.h>

#include <algorithm>
#include <cmath>

// Quiet unless asked for (QT_LOGGING_RULES="curva.exposes.debug=true").
Q_LOGGING_CATEGORY(lcExposes, "curva.exposes", QtWarningMsg)

namespace {

// Native pixels of the window to its logical pixels, rounded outwards.
QRect toLogical(const QRect &native, qreal ratio) {
    if (ratio == 1.0)
        return native;
    return roundedOutwards(native, [ratio](int edge) { return edge / ratio; });
}

} // namespace

X11Exposes::X11Exposes(X11Connection &x) : x_(x) {
    x_.follow([this](const xcb_generic_event_t *event) { return handle(event); });
}

bool X11Exposes::handle(const xcb_generic_event_t *event) {
    takeAnswers();
    switch (event->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY:
        reparented(reinterpret_cast<const xcb_reparent_notify_event_t *>(event));
        break;
    case XCB_MAP_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (e->event == e->window)
            mapChanged(e->window, true, e->sequence);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
        if (e->event == e->window)
            mapChanged(e->window, false, e->sequence);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        if (auto f = frames_.find(e->window); f != frames_.end()) {
            if (f->asked)
                xcb_discard_reply(x_.get(), f->asked->sequence);
            frames_.erase(f);
        }
        mapped_.remove(e->window);
        marks_.remove(e->window);
        break;
    }
    case XCB_EXPOSE:
        return exposed(reinterpret_cast<const xcb_expose_event_t *>(event));
    default:
        break;
    }
    return false;
}

void X11Exposes::reparented(const xcb_reparent_notify_event_t *e) {
    if (e->event != e->window)
        return; // a frame's own notice of a child
    for (auto f = frames_.begin(); f != frames_.end();) {
        if (f->client == e->window) {
            if (f->asked)
                xcb_discard_reply(x_.get(), f->asked->sequence);
            f = frames_.erase(f);
        } else {
            ++f;
        }
    }
    if (x_.isRoot(e->parent))
        return;
    // The frame's map events are asked for first, then its state: no later change goes unseen.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_.get(), e->parent, XCB_CW_EVENT_MASK, &mask);
    Frame frame;
    frame.client = e->window;
    frame.asked = xcb_get_window_attributes(x_.get(), e->parent);
    frames_.insert(e->parent, frame);
    xcb_flush(x_.get());
}

void X11Exposes::mapChanged(xcb_window_t window, bool mapped, quint16 number) {
    qCDebug(lcExposes) << (mapped ? "map" : "unmap") << window << number << "frame"
                       << frames_.contains(window);
    if (auto f = frames_.find(window); f != frames_.end()) {
        if (f->asked && !madeBefore(number, static_cast<quint16>(f->asked->sequence))) {
            xcb_discard_reply(x_.get(), f->asked->sequence);
            f->asked.reset();
        }
        if (!f->asked)
            f->mapped = mapped;
        return;
    }
    mapped_.insert(window, mapped);
}

// The answers that have come, taken without waiting for those that have not.
void X11Exposes::takeAnswers() {
    for (Frame &f : frames_) {
        if (!f.asked)
            continue;
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (xcb_poll_for_reply(x_.get(), f.asked->sequence, &reply, &error) == 0)
            continue;
        f.asked.reset();
        const auto attributes = takeReply(static_cast<xcb_get_window_attributes_reply_t *>(reply));
        free(error);
        if (attributes)
            f.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    }
}

// A frame that stays on screen a moment after a window the program hid itself (a message box
// closed: the window manager takes its frame down after the window) is no window going to its
// icon: what that window covered was lost like any covered part.
bool X11Exposes::inTransition() {
    takeAnswers();
    for (const Frame &f : std::as_const(frames_)) {
        if (f.mapped && !mapped_.value(f.client, false) && heldVisible(f.client))
            return true;
    }
    return false;
}

bool X11Exposes::heldVisible(xcb_window_t client) {
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [client](const QWindow *w) {
        return w->handle() != nullptr && static_cast<xcb_window_t>(w->winId()) == client &&
               w->isVisible();
    });
}

// Qt merges into an expose every later expose of the window already read from the server, and
// those never pass the filter: a window manager that uncovers a window in several steps (xfwm4,
// Marco) would have them unheard. So a heard expose is the listeners' alone, and they repaint it.
bool X11Exposes::exposed(const xcb_expose_event_t *e) {
    // A window is exposed as it becomes viewable: it shows.
    for (auto a = awaited_.begin(); a != awaited_.end();) {
        if (a->window == e->window) {
            if (a->context)
                QMetaObject::invokeMethod(a->context, std::move(a->then), Qt::QueuedConnection);
            a = awaited_.erase(a);
        } else {
            ++a;
        }
    }
    std::erase_if(watches_, [](const Watch &w) { return !w.context || !w.window; });
    bool before = false;
    bool known = false;
    // A listener may add another one: walk a copy.
    const std::vector<Watch> now = watches_;
    for (const Watch &w : now) {
        if (!w.window || !w.context || w.window->winId() != e->window)
            continue;
        if (!known) {
            known = true;
            if (auto m = marks_.find(e->window); m != marks_.end() && m->open) {
                before = madeBefore(e->sequence, m->number);
                m->open = before;
            }
            const bool moving = inTransition();
            qCDebug(lcExposes) << "expose" << e->window << e->sequence
                               << QRect(e->x, e->y, e->width, e->height) << "before mark" << before
                               << "in transition" << moving;
            before = before || moving;
        }
        w.listener(toLogical(QRect(e->x, e->y, e->width, e->height), w.window->devicePixelRatio()),
                   before);
    }
    return known;
}

// Viewable now, or at the window's next expose: the server exposes a window as it becomes
// viewable, after the question if not before it.
void X11Exposes::whenShown(QWindow *window, QObject *context, std::function<void()> then) {
    if (window == nullptr || context == nullptr)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    std::erase_if(awaited_, [](const Awaited &a) { return !a.context; });
    awaited_.push_back({context, id, then});
    const auto attributes = takeReply(xcb_get_window_attributes_reply(
        x_.get(), xcb_get_window_attributes(x_.get(), id), nullptr));
    if (attributes && attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return;
    std::erase_if(awaited_,
                  [&](const Awaited &a) { return a.window == id && a.context == context; });
    QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
}

void X11Exposes::watch(QWindow *window, QObject *context, Listener listener) {
    if (window != nullptr && context != nullptr)
        watches_.push_back({context, window, std::move(listener)});
}

// A compositing manager owns the selection _NET_WM_CM_Sn of the screen it composites.
bool X11Exposes::losesCovered() {
    const xcb_atom_t cm = x_.atoms().compositor;
    if (cm == XCB_ATOM_NONE)
        return true;
    const auto owner = takeReply(
        xcb_get_selection_owner_reply(x_.get(), xcb_get_selection_owner(x_.get(), cm), nullptr));
    return !owner || owner->owner == XCB_WINDOW_NONE;
}

// The window's rectangle on the root window, less every mapped window above its top-level frame
// in the stacking order, asked of the server in one go.
QRegion X11Exposes::markShowing(QWindow *window) {
    const QRect all(QPoint(), window->size());
    xcb_connection_t *c = x_.get();
    const auto id = static_cast<xcb_window_t>(window->winId());

    const xcb_query_tree_cookie_t first = xcb_query_tree(c, id);
    marks_.insert(id, {static_cast<quint16>(first.sequence), true});
    qCDebug(lcExposes) << "mark" << id << static_cast<quint16>(first.sequence);
    const xcb_get_geometry_cookie_t ownGeometry = xcb_get_geometry(c, id);
    const xcb_get_window_attributes_cookie_t ownAttributes = xcb_get_window_attributes(c, id);
    auto tree = takeReply(xcb_query_tree_reply(c, first, nullptr));
    auto geometry = takeReply(xcb_get_geometry_reply(c, ownGeometry, nullptr));
    auto attributes = takeReply(xcb_get_window_attributes_reply(c, ownAttributes, nullptr));
    if (!tree || !geometry || !attributes)
        return all;
    // A window whose frame is not mapped yet (one coming back from minimized) shows nothing.
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return QRegion();
    const xcb_window_t root = tree->root;
    const auto origin = takeReply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
    if (!origin)
        return all;
    const QRect onRoot(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    QRegion shows(onRoot);
    // The ancestor that is a child of the root: the window manager's frame, or the window itself.
    // Each ancestor cuts what shows of the window to its own rectangle (a frame that the window
    // manager is still growing, say).
    xcb_window_t top = id;
    while (tree && tree->parent != root && tree->parent != XCB_WINDOW_NONE) {
        top = tree->parent;
        const auto at = takeReply(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, top, root, 0, 0), nullptr));
        const auto size = takeReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
        if (at && size)
            shows &= QRect(at->dst_x, at->dst_y, size->width, size->height);
        tree = takeReply(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
    }
    auto stack = takeReply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!stack)
        return all;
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
        auto a = takeReply(xcb_get_window_attributes_reply(c, above[k], nullptr));
        auto g = takeReply(xcb_get_geometry_reply(c, geometries[k], nullptr));
        if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE &&
            a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            shows -=
                QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    }
    shows.translate(-onRoot.topLeft());
    QRegion logical;
    for (const QRect &r : shows)
        logical += toLogical(r, window->devicePixelRatio());
    return logical & all;
}
