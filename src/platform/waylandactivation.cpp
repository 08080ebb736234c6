// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/waylandactivation.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(CURVA_XDG_ACTIVATION) && QT_VERSION >= QT_VERSION_CHECK(6, 5, 0) &&                    \
    defined(QT_FEATURE_wayland) && QT_FEATURE_wayland == 1
// Keeps the serial and surface of the user's last press and uses them to ask the compositor for an
// activation token. The compositor's events come through C listeners that hold State's address;
// Qt's come through a filter on the application and tell which window the press went to.
// activate() needs both halves, sends the request and returns at once; the token comes later to
// State::tokenDone, which passes it to Qt. State has no lock, since the listeners are dispatched
// on Qt's thread, and release() has to run while the connection is open.
#define CURVA_OWN_ACTIVATION 1
#endif

#ifdef CURVA_OWN_ACTIVATION

#include "xdg-activation-v1-client-protocol.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

const bool WaylandActivation::built = true;

// The listeners are given this object's raw address, so it lives on the heap and stays put while
// its unique_ptr moves from ofApplication() into the WaylandActivation.
struct WaylandActivation::State {
    struct Press {
        uint32_t serial = 0;
        wl_surface *surface = nullptr;
        // The window Qt gave the press to: the surface is that window's while it stays shown.
        QPointer<QWindow> window;
        bool known = false; // Qt's event for it has come
    };
    // A token asked for and not yet answered. The entry owns the token until tokenDone or
    // release() destroys it; the window is held weakly, as it may be deleted before the answer.
    struct Pending {
        xdg_activation_token_v1 *token = nullptr;
        QPointer<QWindow> window;
    };

    ~State() { release(); }
    void release();
    // The listeners' side.
    void entered(wl_surface *surface, bool keyboard);
    void left(bool keyboard);
    void pressed(uint32_t serial, bool keyboard);
    void capabilities(uint32_t caps);
    void tokenDone(xdg_activation_token_v1 *token, const char *text);
    void windowEvent(QWindow *window, QEvent *event);
    bool activate(QWindow *window);

    wl_display *display = nullptr;
    xdg_activation_v1 *activation = nullptr;
    wl_seat *seat = nullptr;
    wl_pointer *pointer = nullptr;
    wl_keyboard *keyboard = nullptr;
    // The surfaces are borrowed, never destroyed here; null while the focus is on none.
    wl_surface *pointerFocus = nullptr;
    wl_surface *keyboardFocus = nullptr;
    bool hasPress = false;
    // Means something only while hasPress is true; a later press overwrites it whole.
    Press press;
    std::vector<Pending> pending;
};

namespace {

WaylandActivation::State *self(void *data) {
    return static_cast<WaylandActivation::State *>(data);
}

// The pointer's and the keyboard's events: only the presses and where the focus is matter.
void pointerEnter(void *data, wl_pointer *, uint32_t, wl_surface *surface, wl_fixed_t, wl_fixed_t) {
    self(data)->entered(surface, false);
}
void pointerLeave(void *data, wl_pointer *, uint32_t, wl_surface *) {
    self(data)->left(false);
}
// Events of no interest still need a function: libwayland aborts the program when an event reaches
// a null listener entry.
void pointerMotion(void *, wl_pointer *, uint32_t, wl_fixed_t, wl_fixed_t) {}
void pointerButton(void *data, wl_pointer *, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED)
        self(data)->pressed(serial, false);
}
void pointerAxis(void *, wl_pointer *, uint32_t, uint32_t, wl_fixed_t) {}
void pointerFrame(void *, wl_pointer *) {}
void pointerAxisSource(void *, wl_pointer *, uint32_t) {}
void pointerAxisStop(void *, wl_pointer *, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void *, wl_pointer *, uint32_t, int32_t) {}

// Filled by field name from a zeroed struct, so that entries a newer libwayland header adds stay
// null. They are not called as long as the seat is bound no higher than kSeatVersion.
wl_pointer_listener pointerListener() {
    wl_pointer_listener l{};
    l.enter = pointerEnter;
    l.leave = pointerLeave;
    l.motion = pointerMotion;
    l.button = pointerButton;
    l.axis = pointerAxis;
    l.frame = pointerFrame;
    l.axis_source = pointerAxisSource;
    l.axis_stop = pointerAxisStop;
    l.axis_discrete = pointerAxisDiscrete;
    return l;
}
const wl_pointer_listener kPointer = pointerListener();
const uint32_t kSeatVersion = 5; // the pointer's events up to axis_discrete

// The descriptor passed with the keymap belongs to the receiver: left open, one would leak with
// each keymap sent.
void keyboardKeymap(void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) {
    close(fd);
}
void keyboardEnter(void *data, wl_keyboard *, uint32_t, wl_surface *surface, wl_array *) {
    self(data)->entered(surface, true);
}
void keyboardLeave(void *data, wl_keyboard *, uint32_t, wl_surface *) {
    self(data)->left(true);
}
void keyboardKey(void *data, wl_keyboard *, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
        self(data)->pressed(serial, true);
}
void keyboardModifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void keyboardRepeat(void *, wl_keyboard *, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboard = {keyboardKeymap, keyboardEnter,     keyboardLeave,
                                        keyboardKey,    keyboardModifiers, keyboardRepeat};

void seatCapabilities(void *data, wl_seat *, uint32_t caps) {
    self(data)->capabilities(caps);
}
void seatName(void *, wl_seat *, const char *) {}
const wl_seat_listener kSeat = {seatCapabilities, seatName};

void tokenDone(void *data, xdg_activation_token_v1 *token, const char *text) {
    self(data)->tokenDone(token, text);
}
const xdg_activation_token_v1_listener kToken = {tokenDone};

// The registry's names for the two globals; 0 stands for one not announced.
struct Globals {
    uint32_t activation = 0;
    uint32_t seat = 0, seatVersion = 0;
};
void global(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t version) {
    auto *g = static_cast<Globals *>(data);
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        g->activation = name;
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && g->seat == 0) {
        g->seat = name; // the first seat: the one Qt takes as its own
        g->seatVersion = version;
    }
}
void globalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener kRegistry = {global, globalRemove};

} // namespace

// The globals are read on a registry and a queue of the program's own, so that Qt's events wait
// meanwhile; what is bound then goes to the connection's default queue, which Qt dispatches on
// this thread.
std::unique_ptr<WaylandActivation> WaylandActivation::ofApplication() {
    // Null when Qt runs on another platform than Wayland, which ends the function below with no
    // instance.
    auto *app = qGuiApp != nullptr
                    ? qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>()
                    : nullptr;
    wl_display *display = app != nullptr ? app->display() : nullptr;
    if (display == nullptr)
        return nullptr;
    wl_event_queue *queue = wl_display_create_queue(display);
    // The queue is set on a wrapper, not on the display itself: only what is made through the
    // wrapper, here the registry, goes to the private queue, and Qt's own objects stay where they
    // are.
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    Globals g;
    wl_registry *registry = wl_display_get_registry(wrapper);
    wl_registry_add_listener(registry, &kRegistry, &g);
    std::unique_ptr<WaylandActivation> made;
    // When the round trip returns, the globals the compositor listed have been handed to global().
    // A negative result is a failed connection; either global missing also leaves `made` null.
    if (wl_display_roundtrip_queue(display, queue) >= 0 && g.activation != 0 && g.seat != 0) {
        auto state = std::make_unique<State>();
        state->display = display;
        state->activation = static_cast<xdg_activation_v1 *>(
            wl_registry_bind(registry, g.activation, &xdg_activation_v1_interface, 1));
        // Takes the lower of the two versions: a compositor offering 9 is bound at 5, one offering
        // 3 at 3. Binding above what is offered is a protocol error, and above 5 events without a
        // listener entry could come.
        state->seat = static_cast<wl_seat *>(wl_registry_bind(
            registry, g.seat, &wl_seat_interface, std::min(g.seatVersion, kSeatVersion)));
        // Bound objects inherit the registry's queue, which is destroyed below. Null means the
        // default queue; the pointer and keyboard later made from the seat inherit that in turn.
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(state->activation), nullptr);
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(state->seat), nullptr);
        wl_seat_add_listener(state->seat, &kSeat, state.get());
        wl_display_flush(display);
        // The constructor is private, out of reach of std::make_unique.
        made.reset(new WaylandActivation(std::move(state)));
    }
    // The proxies go before the queue they are attached to.
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    wl_event_queue_destroy(queue);
    return made;
}

WaylandActivation::WaylandActivation(std::unique_ptr<State> state) : state_(std::move(state)) {
    // On the application, the filter sees the events of all its objects, whichever window they are
    // for.
    qGuiApp->installEventFilter(this);
    // The connection closes with the application, before its children go: what was made on it
    // goes first.
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] { state_->release(); });
}

// Without the application's own end (no event loop ran to its end) the connection is already
// gone with the application here, and what was made on it with it: nothing is left to release.
WaylandActivation::~WaylandActivation() {
    // A null display turns the release() in State's destructor into a no-op, so no request is made
    // on a closed connection.
    if (state_)
        state_->display = nullptr;
}

// Runs on aboutToQuit and again from State's destructor; the display set to null at the end makes
// the second call do nothing, and makes a later activate() return false.
void WaylandActivation::State::release() {
    if (display == nullptr)
        return;
    for (const Pending &p : pending)
        xdg_activation_token_v1_destroy(p.token);
    pending.clear();
    if (pointer != nullptr)
        wl_pointer_destroy(pointer);
    if (keyboard != nullptr)
        wl_keyboard_destroy(keyboard);
    wl_seat_destroy(seat);
    xdg_activation_v1_destroy(activation);
    // The destroy requests are only buffered until this sends them.
    wl_display_flush(display);
    display = nullptr;
    hasPress = false;
}

// Called when the seat is first bound and again as devices come and go. The null checks keep a
// repeated announcement from making a second pointer or keyboard.
void WaylandActivation::State::capabilities(uint32_t caps) {
    if ((caps & WL_SEAT_CAPABILITY_POINTER) != 0 && pointer == nullptr) {
        pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(pointer, &kPointer, this);
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && keyboard == nullptr) {
        keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &kKeyboard, this);
    }
}

void WaylandActivation::State::entered(wl_surface *surface, bool onKeyboard) {
    (onKeyboard ? keyboardFocus : pointerFocus) = surface;
}

// A leave names the surface the focus had (none where the program has destroyed it already).
void WaylandActivation::State::left(bool onKeyboard) {
    (onKeyboard ? keyboardFocus : pointerFocus) = nullptr;
}

// The press is Qt's next pointer or key event on a window: Qt reads it in the same events and
// hands it on after them.
void WaylandActivation::State::pressed(uint32_t serial, bool onKeyboard) {
    press = Press{serial, onKeyboard ? keyboardFocus : pointerFocus, nullptr, false};
    // With no focused surface there is nothing to name in the token request, so such a press is
    // dropped, and the one before it with it.
    hasPress = press.surface != nullptr;
}

bool WaylandActivation::eventFilter(QObject *watched, QEvent *event) {
    if (watched->isWindowType())
        state_->windowEvent(static_cast<QWindow *>(watched), event);
    // The filter only watches: false lets every event go on to its receiver.
    return false;
}

void WaylandActivation::State::windowEvent(QWindow *window, QEvent *event) {
    if (!hasPress)
        return;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        // Only the first press event after pressed() settles the window. With serial 42 just
        // stored, a MouseButtonPress on window A ties 42 to A; another press event on window B
        // changes nothing until the compositor reports a new press.
        if (!press.known) {
            press.window = window;
            press.known = true;
        }
        break;
    // A window hidden or destroyed has lost its surface: the press on it names none.
    case QEvent::Hide:
        if (press.window == window)
            hasPress = false;
        break;
    case QEvent::PlatformSurface:
        if (press.window == window &&
            static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            hasPress = false;
        break;
    default:
        break;
    }
}

bool WaylandActivation::activate(QWindow *window) {
    return state_->activate(window);
}

bool WaylandActivation::State::activate(QWindow *window) {
    // The pressed window has to be known, alive and visible, since press.surface is used below and
    // is only valid while that window keeps it. The window to activate may be a different one.
    if (display == nullptr || window == nullptr || !hasPress || !press.known ||
        press.window.isNull() || !press.window->isVisible())
        return false;
    xdg_activation_token_v1 *token = xdg_activation_v1_get_activation_token(activation);
    // The listener and the token's details come before the commit, which ends the request: the
    // protocol lets nothing be set after it.
    xdg_activation_token_v1_add_listener(token, &kToken, this);
    xdg_activation_token_v1_set_serial(token, press.serial, seat);
    xdg_activation_token_v1_set_surface(token, press.surface);
    const QByteArray appId = QGuiApplication::desktopFileName().toUtf8();
    if (!appId.isEmpty())
        xdg_activation_token_v1_set_app_id(token, appId.constData());
    xdg_activation_token_v1_commit(token);
    pending.push_back({token, window});
    wl_display_flush(display);
    // True says that the token was asked for, not that the window became active.
    return true;
}

// Qt's activation of the window takes the token from the environment, and clears it.
void WaylandActivation::State::tokenDone(xdg_activation_token_v1 *token, const char *text) {
    const auto p = std::find_if(pending.begin(), pending.end(),
                                [token](const Pending &q) { return q.token == token; });
    if (p == pending.end())
        return;
    // Copied out first, as erasing the entry invalidates `p`. The token is destroyed even if the
    // window has gone or been hidden meanwhile.
    const QPointer<QWindow> window = p->window;
    pending.erase(p);
    xdg_activation_token_v1_destroy(token);
    if (window.isNull() || !window->isVisible())
        return;
    qputenv("XDG_ACTIVATION_TOKEN", QByteArray(text));
    window->requestActivate();
    // Cleared here too, so that a token Qt did not take is not left for a later activation or a
    // child process.
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

#else

const bool WaylandActivation::built = false;

// Empty but complete, as the destructor of the unique_ptr holding it requires.
struct WaylandActivation::State {};

// Null tells the caller that there is no activation of its own in this build; the members below
// only complete the class.
std::unique_ptr<WaylandActivation> WaylandActivation::ofApplication() {
    return nullptr;
}
WaylandActivation::~WaylandActivation() = default;
bool WaylandActivation::activate(QWindow *) {
    return false;
}
bool WaylandActivation::eventFilter(QObject *, QEvent *) {
    return false;
}

#endif
