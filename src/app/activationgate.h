// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class ActivationListener;
class Exposes;
class QWindow;
class RoundTrip;
class WindowManager;

// Decides when an activation runs. The handler draws on its window, so it waits, in turn, until
// the window shows, until it is at its final size (maximized, where it was made maximized), and
// until the window system has delivered every event it made before: the exposes of what happened
// to the window up to the activation are handled before the handler draws, never after. Each wait
// is bounded: a window manager that never maps, never maximizes or never answers has the
// activation run as things stand once its bound has passed.
class ActivationGate : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, Showing, Sizing, Delivering };
    Q_ENUM(State)

    // The bounds of the three waits, in ms. The window manager that maximizes a window some time
    // after mapping it (Weston's, Mutter's when asked again) does so within a frame or two of its
    // compositor (up to 30 ms seen), far within the size bound, which is still short enough to
    // pass for the drawing of a full-screen window where a window manager never maximizes it. A
    // mapped window shows, and the program's own message comes back, within milliseconds on a
    // live server; their bounds only guard against a window manager that never maps the window
    // and a server that loses the message, and are long enough that a loaded machine never
    // reaches them. The program uses these; a test of the bounds themselves gives shorter ones.
    struct Bounds {
        int show = 5000;
        int size = 500;
        int delivery = 5000;
    };

    ActivationGate(Exposes &exposes, WindowManager &windowManager, RoundTrip &roundTrip,
                   QObject *parent = nullptr);
    ActivationGate(Exposes &exposes, WindowManager &windowManager, RoundTrip &roundTrip,
                   Bounds bounds, QObject *parent = nullptr);

    // The window was just shown maximized: until the window manager has it so, its activation
    // waits. If the window manager does not have it maximized once it shows, it is asked once.
    void madeMaximized(QWindow *window);

    // An activation of the window: once the gate opens, the listeners are told that it begins and
    // then the handler runs. It replaces one that has not run yet.
    void open(QWindow *window, QList<ActivationListener *> listeners,
              std::function<void()> handler);
    // Drops the activation that has not run yet, if any.
    void cancel();

    State state() const { return state_; }
    bool pending() const { return state_ != State::Idle; }

signals:
    // A wait ran out before what it waited for came.
    void waitCutShort(ActivationGate::State state);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void follow(QWindow *window);
    void advanceLater();
    void advance();
    void enter(State state);
    void boundPassed();
    bool settled(QWindow *window);
    void run();

    Exposes &exposes_;
    WindowManager &windowManager_;
    RoundTrip &roundTrip_;
    Bounds bounds_;
    State state_ = State::Idle;
    QPointer<QWindow> window_;
    QList<ActivationListener *> listeners_;
    std::function<void()> handler_;
    quint64 generation_ = 0; // of the activation, so that an answer for an earlier one is ignored
    bool shown_ = false;
    bool delivered_ = false;
    bool cutShort_ = false; // the present state's bound has passed
    bool advanceQueued_ = false;
    QTimer bound_;
    QElapsedTimer inState_;
    // The windows just made maximized, until the window manager has them so, each with whether it
    // has been asked again.
    QHash<QWindow *, bool> maximizing_;
};
