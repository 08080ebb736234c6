// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/activationgate.h"

#include "platform/exposes.h"
#include "platform/roundtrip.h"
#include "platform/windowmanager.h"
#include "surface/activationlistener.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QScreen>
#include <QWindow>

// Quiet unless asked for (QT_LOGGING_RULES="curva.activation.debug=true").
Q_LOGGING_CATEGORY(lcActivation, "curva.activation", QtWarningMsg)

namespace {

// A maximized window, frame and all, takes nearly the whole width or height its screen offers;
// the window that asked for it is far smaller until the window manager has resized it. (Some
// window managers announce no work area and no frame, so the two do not quite meet.)
bool spansScreen(const QWindow &window) {
    const QScreen *screen = window.screen();
    if (screen == nullptr)
        return true;
    const QSize available = screen->availableGeometry().size();
    const QSize frame = window.frameGeometry().size();
    return frame.width() * 10 >= available.width() * 9 ||
           frame.height() * 10 >= available.height() * 9;
}

} // namespace

ActivationGate::ActivationGate(Exposes &exposes, WindowManager &windowManager, RoundTrip &roundTrip,
                               QObject *parent)
    : ActivationGate(exposes, windowManager, roundTrip, Bounds{}, parent) {}

ActivationGate::ActivationGate(Exposes &exposes, WindowManager &windowManager, RoundTrip &roundTrip,
                               Bounds bounds, QObject *parent)
    : QObject(parent), exposes_(exposes), windowManager_(windowManager), roundTrip_(roundTrip),
      bounds_(bounds) {
    bound_.setSingleShot(true);
    bound_.setTimerType(Qt::PreciseTimer); // a coarse timer may end a wait a little early
    connect(&bound_, &QTimer::timeout, this, &ActivationGate::boundPassed);
}

void ActivationGate::follow(QWindow *window) {
    window->removeEventFilter(this); // once
    window->installEventFilter(this);
}

void ActivationGate::madeMaximized(QWindow *window) {
    if (window == nullptr)
        return;
    if (!maximizing_.contains(window))
        connect(window, &QObject::destroyed, this, [this, window] { maximizing_.remove(window); });
    maximizing_.insert(window, false);
    follow(window);
    advanceLater();
}

void ActivationGate::open(QWindow *window, QList<ActivationListener *> listeners,
                          std::function<void()> handler) {
    if (window == nullptr)
        return;
    ++generation_;
    window_ = window;
    listeners_ = std::move(listeners);
    handler_ = std::move(handler);
    follow(window);
    enter(State::Showing);
    // Qt takes a window as exposed once it is mapped; it shows once its frame is mapped too.
    const quint64 asking = generation_;
    exposes_.whenShown(window, this, [this, asking] {
        if (asking == generation_ && state_ == State::Showing) {
            shown_ = true;
            advance();
        }
    });
    // From the event loop rather than inside the focus notification, so that a message box opened
    // by the handler starts from a settled focus state.
    advanceLater();
}

void ActivationGate::cancel() {
    ++generation_;
    bound_.stop();
    if (state_ != State::Idle)
        qCDebug(lcActivation) << state_ << "took" << inState_.elapsed() << "ms";
    state_ = State::Idle;
    window_.clear();
    listeners_.clear();
    handler_ = nullptr;
}

void ActivationGate::enter(State state) {
    if (state_ != State::Idle)
        qCDebug(lcActivation) << state_ << "took" << inState_.elapsed() << "ms";
    inState_.start();
    state_ = state;
    cutShort_ = false;
    shown_ = false;
    delivered_ = false;
    switch (state) {
    case State::Showing:
        bound_.start(bounds_.show);
        break;
    case State::Sizing:
        bound_.start(bounds_.size);
        break;
    case State::Delivering:
        bound_.start(bounds_.delivery);
        break;
    case State::Idle:
        bound_.stop();
        break;
    }
}

void ActivationGate::boundPassed() {
    if (state_ == State::Idle)
        return;
    qCInfo(lcActivation) << "waited long enough in" << state_ << "- the activation goes on";
    cutShort_ = true;
    if (state_ == State::Sizing && window_)
        maximizing_.remove(window_); // the window manager keeps it at the size it gave
    emit waitCutShort(state_);
    advance();
}

// Checks are made from the event loop, never inside the event that prompts them: they ask the
// window system, and the handler they may run can open a message box.
void ActivationGate::advanceLater() {
    if (advanceQueued_)
        return;
    advanceQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            advanceQueued_ = false;
            advance();
        },
        Qt::QueuedConnection);
}

void ActivationGate::advance() {
    // The windows made maximized settle whether or not an activation waits for them.
    for (QWindow *w : maximizing_.keys())
        settled(w);
    if (state_ == State::Idle)
        return;
    if (!window_) {
        cancel();
        return;
    }
    if (state_ == State::Showing) {
        if (!(shown_ && window_->isExposed()) && !cutShort_)
            return; // the window's first expose comes back here
        enter(State::Sizing);
    }
    if (state_ == State::Sizing) {
        if (!settled(window_) && !cutShort_)
            return; // the window's change of state comes back here
        enter(State::Delivering);
        const quint64 asking = generation_;
        roundTrip_.afterPendingEvents(window_, this, [this, asking] {
            if (asking == generation_ && state_ == State::Delivering) {
                delivered_ = true;
                advance();
            }
        });
        return;
    }
    if (state_ == State::Delivering && (delivered_ || cutShort_))
        run();
}

// Some window managers map a window that asked to be maximized at its designed size: Weston's
// maximizes it a moment later, Mutter 48 (through XWayland) only when asked again once it is
// mapped. A window just made maximized is asked once, as soon as it shows, if the window manager
// does not have it maximized; it is settled once the window manager has it so and it spans its
// screen, or where the window manager cannot tell.
bool ActivationGate::settled(QWindow *window) {
    const auto m = maximizing_.find(window);
    if (m == maximizing_.end())
        return true;
    if (!window->isExposed())
        return false;
    const std::optional<bool> maximized = windowManager_.maximizedNow(window);
    if (!maximized || (*maximized && spansScreen(*window))) {
        maximizing_.erase(m);
        return true;
    }
    if (!*maximized && !m.value()) {
        m.value() = true;
        windowManager_.askToMaximize(window);
    }
    return false;
}

void ActivationGate::run() {
    const QList<ActivationListener *> listeners = listeners_;
    const std::function<void()> handler = handler_;
    cancel();
    for (ActivationListener *l : listeners)
        l->activationBegins();
    if (handler)
        handler();
}

bool ActivationGate::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Expose || type == QEvent::WindowStateChange || type == QEvent::Resize) {
        auto *w = static_cast<QWindow *>(watched);
        if (w == window_ || maximizing_.contains(w))
            advanceLater();
    }
    return QObject::eventFilter(watched, event);
}
