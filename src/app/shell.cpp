// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell.h"

#include "app/activationgate.h"
#include "platform/platform.h"
#include "screens/access.h"
#include "screens/form1.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "screens/form4.h"
#include "screens/messagebox.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

Shell::Shell(MessageBox &messages, Quit quit) : messages_(messages), quit_(std::move(quit)) {
    Platform &platform = Platform::current(); // before the first window, to see all its events
    gate_ = new ActivationGate(platform.exposes(), platform.windowManager(), platform.roundTrip(),
                               this);
    installAccessibleInterfaces();
    qApp->installEventFilter(new EnterPressesButton(this));
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Shell::focusWindowChanged);
    mappedAnewCheck_.setSingleShot(true);
    connect(&mappedAnewCheck_, &QTimer::timeout, this, &Shell::checkMappedAnew);
}

// Windows go before the screen objects, so that no handler runs on a half-destroyed screen.
Shell::~Shell() {
    ending_ = true;
    gate_->cancel();
    for (const auto &s : screens_) {
        if (s)
            delete s->window();
    }
}

Screen &Shell::screen(ScreenId id) {
    std::unique_ptr<Screen> &made = screens_[static_cast<std::size_t>(id)];
    if (!made) {
        switch (id) {
        case ScreenId::Form1:
            made = std::make_unique<Form1>(*this, lesson_);
            break;
        case ScreenId::Form2:
            made = std::make_unique<Form2>(*this, lesson_);
            break;
        case ScreenId::Form3:
            made = std::make_unique<Form3>(*this, lesson_);
            break;
        case ScreenId::Form4:
            made = std::make_unique<Form4>(*this, lesson_);
            break;
        }
    }
    return *made;
}

Form1 &Shell::form1() {
    return static_cast<Form1 &>(screen(ScreenId::Form1));
}

Form2 &Shell::form2() {
    return static_cast<Form2 &>(screen(ScreenId::Form2));
}

Form3 &Shell::form3() {
    return static_cast<Form3 &>(screen(ScreenId::Form3));
}

Form4 &Shell::form4() {
    return static_cast<Form4 &>(screen(ScreenId::Form4));
}

void Shell::start() {
    showScreen(ScreenId::Form1);
}

void Shell::showScreen(ScreenId id) {
    if (ending_)
        return;
    Screen &screen = this->screen(id);
    QWidget *w = nullptr;
    bool wasShowing = false; // mapped before: a window mapped now comes forward as it maps
    if (screen.ensureWindow()) {
        w = screen.window();
        if (screen.opensMaximized()) {
            w->showMaximized();
            gate_->madeMaximized(w->windowHandle());
        } else {
            w->show();
        }
    } else {
        w = screen.window();
        wasShowing = w->isVisible() && !w->isMinimized();
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
    }
    bringForward(w, wasShowing);
}

namespace {
// How long a window mapped anew may take to become the active window, and how often it is mapped
// for one request to bring it forward.
constexpr int kMappedAnewWait = 500; // ms
constexpr int kMapsAnew = 3;
} // namespace

// Qt's raise and activation, or the platform's own where Qt's cannot bring the window forward; a
// window manager that brings a window forward only as it maps it gets the window mapped anew, in
// the state it had: a maximized one has its activation wait until it is maximized again. Only a
// window that is not the active one is unmapped (the active one is in front already), so the
// focus stays where it is meanwhile; where the window manager gives it to another screen all the
// same, the return from a message box ignores that screen until the user acts on a screen.
void Shell::bringForward(QWidget *w, bool wasShowing) {
    Platform &platform = Platform::current();
    mappedAnew_ = nullptr;
    mappedAnewCheck_.stop();
    if (QGuiApplication::focusWindow() != w->windowHandle() &&
        platform.windowManager().forwardOnlyAtMap(w->windowHandle())) {
        mapsAnew_ = 0;
        if (wasShowing) {
            mapAnew(w);
            return;
        }
        // Just mapped, it comes forward as it is mapped, or (below) is mapped anew.
        watchMappedAnew(w);
    }
    w->raise();
    if (!platform.bringForward(w->windowHandle()))
        w->activateWindow();
}

// Now and then (the busier the machine, the more often) Weston shows a window it maps behind the
// active one and leaves the focus where it was: one that is not the active window once the wait
// is over is mapped anew, a few times at most.
void Shell::mapAnew(QWidget *w) {
    w->hide();
    w->show();
    if (w->isMaximized())
        gate_->madeMaximized(w->windowHandle());
    ++mapsAnew_;
    watchMappedAnew(w);
}

// The window just mapped is looked at again once the wait is over.
void Shell::watchMappedAnew(QWidget *w) {
    mappedAnew_ = w;
    mappedAnewCheck_.start(kMappedAnewWait);
}

// Only where the focus stayed on another screen or went to no window of the program's: a message
// box, a dialog or a run's progress window shown over the screen meanwhile has the focus rightly.
void Shell::checkMappedAnew() {
    QWidget *w = mappedAnew_;
    mappedAnew_ = nullptr;
    if (w == nullptr || ending_ || !w->isVisible() || w->isMinimized() || over_ > 0 ||
        tasks_.running() || mapsAnew_ >= kMapsAnew)
        return;
    QWindow *focus = QGuiApplication::focusWindow();
    if (focus == w->windowHandle() || (focus != nullptr && screenOf(focus) == nullptr))
        return;
    mapAnew(w);
}

void Shell::endProgram() {
    ending_ = true;
    gate_->cancel();
    for (const auto &s : screens_) {
        if (s && s->window() != nullptr)
            s->window()->close();
    }
    quit_();
}

void Shell::message(const QString &text) {
    Screen *owner = beginOver();
    messages_.show(text);
    endOver(owner);
}

int Shell::runDialog(QDialog &dialog) {
    Screen *owner = beginOver();
    const int result = dialog.exec();
    endOver(owner);
    return result;
}

// While a window of the program that is no screen (a message box, a dialog) is open, and as it
// goes, the window manager gives the focus to windows of its choice: not always back to the screen
// it was shown over, and sometimes to none (KWin after the file dialog's own question). A screen
// made active then is no screen the user switched to; the screen under the window is made active
// again once it has gone. The window manager may go on handing the focus about for a while after
// that (to another screen and back, as its own choice and the program's request cross), so no
// activation runs until the user presses a key or a button on a screen.
Screen *Shell::beginOver() {
    Screen *owner = returning_ != nullptr ? returning_ : lastActive_;
    if (owner != nullptr && returning_ == nullptr)
        qApp->installEventFilter(this);
    returning_ = owner;
    ++over_;
    return owner;
}

void Shell::endOver(Screen *owner) {
    if (--over_ > 0 || owner == nullptr)
        return;
    if (ending_ || owner->window() == nullptr) {
        stopReturning();
        return;
    }
    if (QGuiApplication::focusWindow() != owner->window()->windowHandle())
        bringForward(owner->window(), owner->window()->isVisible());
}

void Shell::stopReturning() {
    if (returning_ == nullptr)
        return;
    returning_ = nullptr;
    qApp->removeEventFilter(this);
}

bool Shell::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::NonClientAreaMouseButtonPress:
        if (auto *widget = qobject_cast<QWidget *>(watched);
            over_ == 0 && widget != nullptr &&
            screenOf(widget->window()->windowHandle()) != nullptr)
            stopReturning();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void Shell::runTask(LongTask &task, const QString &text) {
    QWidget *owner = lastActive_ != nullptr ? lastActive_->window() : nullptr;
    QList<QWidget *> windows;
    for (const auto &s : screens_) {
        if (s && s->window() != nullptr)
            windows << s->window();
    }
    const bool first = !tasks_.running();
    tasks_.run(task, text, owner, windows);
    // A screen the window manager made active meanwhile is taken as becoming active now.
    if (first)
        focusWindowChanged(QGuiApplication::focusWindow());
}

bool Shell::activationPending() const {
    return gate_->pending();
}

Screen *Shell::screenOf(const QWindow *window) const {
    for (const auto &s : screens_) {
        if (s && s->window() != nullptr && s->window()->windowHandle() == window)
            return s.get();
    }
    return nullptr;
}

// The activation rule: a screen's handler runs when its window becomes the active window and the
// program's window active before it was another screen. A null focus window (another application
// is active) and windows that are no screen (a message box, the progress window) leave the last
// active screen as it was, so coming back from them runs nothing. While a task runs, nothing
// becomes active.
void Shell::focusWindowChanged(QWindow *window) {
    if (mappedAnew_ != nullptr && window == mappedAnew_->windowHandle()) {
        mappedAnew_ = nullptr;
        mappedAnewCheck_.stop();
    }
    if (ending_ || window == nullptr || tasks_.running())
        return;
    Screen *screen = screenOf(window);
    if (screen == nullptr)
        return;
    if (returning_ != nullptr)
        return;
    if (screen == lastActive_)
        return;
    lastActive_ = screen;
    if (!screen->hasActivation())
        return;
    gate_->open(window, screen->activationListeners(), [screen] { screen->Form_Activate(); });
}
