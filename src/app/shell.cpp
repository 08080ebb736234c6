// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell.h"

#include "plot/longtask.h"
#include "screens/access.h"
#include "screens/form1.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "screens/form4.h"
#include "screens/messagebox.h"
#include "screens/progresswindow.h"
#include "surface/surfacewidget.h"
#include "surface/windowsystem.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

Shell::Shell(MessageBox &messages, Quit quit) : messages_(messages), quit_(std::move(quit)) {
    WindowSystem::install();
    installAccessibleInterfaces();
    qApp->installEventFilter(new EnterPressesButton(this));
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Shell::focusWindowChanged);
}

// Windows go before the screen objects, so that no handler runs on a half-destroyed screen.
Shell::~Shell() {
    ending_ = true;
    for (Screen *s : screens()) {
        if (s != nullptr)
            delete s->window();
    }
}

// The screens made so far, null for the others.
std::array<Screen *, 4> Shell::screens() const {
    return {form1_.get(), form2_.get(), form3_.get(), form4_.get()};
}

Form1 &Shell::form1() {
    if (!form1_)
        form1_ = std::make_unique<Form1>(*this);
    return *form1_;
}

Form2 &Shell::form2() {
    if (!form2_)
        form2_ = std::make_unique<Form2>(*this);
    return *form2_;
}

Form3 &Shell::form3() {
    if (!form3_)
        form3_ = std::make_unique<Form3>(*this);
    return *form3_;
}

Form4 &Shell::form4() {
    if (!form4_)
        form4_ = std::make_unique<Form4>(*this);
    return *form4_;
}

void Shell::start() {
    showScreen(form1());
}

void Shell::showScreen(Screen &screen) {
    if (ending_)
        return;
    QWidget *w = nullptr;
    if (screen.ensureWindow()) {
        w = screen.window();
        if (screen.opensMaximized()) {
            w->showMaximized();
            maximizing_.insert(&screen, false);
        } else
            w->show();
        watch(w);
    } else {
        w = screen.window();
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
    }
    w->raise();
    w->activateWindow();
}

void Shell::endProgram() {
    ending_ = true;
    pending_ = nullptr;
    for (Screen *s : screens()) {
        if (s != nullptr && s->window() != nullptr)
            s->window()->close();
    }
    quit_();
}

void Shell::message(const QString &text) {
    messages_.show(text);
}

namespace {

// While a task runs, input goes to its progress window alone: whatever is clicked or typed at
// the screens, and their window manager's close, is dropped rather than kept for later.
class InputGuard : public QObject {
public:
    explicit InputGuard(QWidget *allowed) : allowed_(allowed) { qApp->installEventFilter(this); }
    ~InputGuard() override { qApp->removeEventFilter(this); }
    InputGuard(const InputGuard &) = delete;
    InputGuard &operator=(const InputGuard &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!isInput(event->type()) || isAllowed(watched))
            return false;
        event->ignore(); // a close left accepted would close the window all the same
        return true;
    }

private:
    static bool isInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
    bool isAllowed(QObject *watched) const {
        if (auto *w = qobject_cast<QWidget *>(watched))
            return w->window() == allowed_;
        if (auto *window = qobject_cast<QWindow *>(watched))
            return window == allowed_->windowHandle();
        return false;
    }

    QWidget *allowed_;
};

} // namespace

void Shell::runTask(LongTask &task, const QString &text) {
    if (progress_ != nullptr) {
        task.finishNow(); // one task at a time; none starts another
        return;
    }
    QWidget *owner = lastActive_ != nullptr ? lastActive_->window() : nullptr;
    ProgressWindow progress(owner != nullptr ? owner : QApplication::activeWindow(), text,
                            task.total());
    progress_ = &progress;
    const InputGuard guard(&progress);
    showScreensBusy(true);
    QEventLoop loop;
    QTimer reveal;
    reveal.setSingleShot(true);
    connect(&reveal, &QTimer::timeout, &progress, [&progress] { progress.show(); });
    progress.onCancel([&task] { task.cancel(); });
    reveal.start(kProgressDelay);
    task.start([&] {
        progress.setDone(task.done());
        if (task.finished())
            loop.quit();
    });
    if (!task.finished())
        loop.exec();
    if (!task.finished())
        task.finishNow(); // the program is ending
    showScreensBusy(false);
    progress_ = nullptr;
    // A screen the window manager made active meanwhile is taken as becoming active now.
    focusWindowChanged(QGuiApplication::focusWindow());
}

// The screens show a wait pointer while a task runs; the progress window keeps its own.
void Shell::showScreensBusy(bool busy) {
    for (Screen *s : screens()) {
        if (s == nullptr || s->window() == nullptr)
            continue;
        if (busy)
            s->window()->setCursor(Qt::WaitCursor);
        else
            s->window()->unsetCursor();
    }
}

void Shell::watch(QWidget *window) {
    if (QWindow *handle = window->windowHandle())
        handle->installEventFilter(this);
}

Screen *Shell::screenOf(const QWindow *window) const {
    for (Screen *s : screens()) {
        if (s != nullptr && s->window() != nullptr && s->window()->windowHandle() == window)
            return s;
    }
    return nullptr;
}

// The activation rule: a screen's handler runs when its window becomes the active window and the
// program's window active before it was another screen. A null focus window (another application
// is active) and windows that are no screen (a message box, the progress window) leave the last
// active screen as it was, so coming back from them runs nothing. While a task runs, nothing
// becomes active.
void Shell::focusWindowChanged(QWindow *window) {
    if (ending_ || window == nullptr || progress_ != nullptr)
        return;
    Screen *screen = screenOf(window);
    if (screen == nullptr || screen == lastActive_)
        return;
    lastActive_ = screen;
    if (!screen->hasActivation())
        return;
    pending_ = screen;
    syncAsked_ = synced_ = false;
    // Run from the event loop rather than inside the focus notification, so that a message box
    // opened by the handler starts from a settled focus state.
    QMetaObject::invokeMethod(this, &Shell::runPendingActivation, Qt::QueuedConnection);
}

// The handler draws on the window, so it waits until the window is on screen at its final size,
// and then until the window system has delivered every event it made before: the exposes of what
// happened to the window up to the activation are handled before the handler draws, never after.
void Shell::runPendingActivation() {
    if (ending_ || pending_ == nullptr)
        return;
    QWidget *w = pending_->window();
    if (w == nullptr) {
        pending_ = nullptr;
        return;
    }
    QWindow *handle = w->windowHandle();
    if (handle == nullptr || !handle->isExposed())
        return; // the window's first expose runs it
    // A window just made maximized is drawn at its maximized size.
    if (maximizing_.contains(pending_)) {
        settleMaximized(*pending_);
        if (maximizing_.contains(pending_))
            return; // the window's change of state runs it
    }
    if (!synced_) {
        if (!syncAsked_) {
            syncAsked_ = true;
            Screen *asking = pending_;
            WindowSystem::afterPendingEvents(handle, this, [this, asking] {
                if (pending_ == asking) {
                    synced_ = true;
                    runPendingActivation();
                }
            });
        }
        return;
    }
    Screen *screen = pending_;
    pending_ = nullptr;
    syncAsked_ = synced_ = false;
    for (SurfaceWidget *surface : w->findChildren<SurfaceWidget *>())
        surface->activationBegins();
    screen->Form_Activate();
}

// Some window managers map a window that asked to be maximized at its designed size: Weston's
// maximizes it a moment later, Mutter 48 (through XWayland) only when asked again once it is
// mapped. A window just made maximized is asked once, as soon as it is on screen, if the window
// manager does not have it maximized; it is settled once the window manager has it so and it
// spans its screen, or where the window manager cannot tell.
void Shell::settleMaximized(Screen &screen) {
    QWidget *w = screen.window();
    QWindow *handle = w != nullptr ? w->windowHandle() : nullptr;
    if (handle == nullptr || !handle->isExposed())
        return;
    const std::optional<bool> maximized = WindowSystem::maximizedNow(handle);
    if (!maximized || (*maximized && spansScreen(*handle))) {
        maximizing_.remove(&screen);
        return;
    }
    bool &asked = maximizing_[&screen];
    if (!*maximized && !asked) {
        asked = true;
        WindowSystem::askToMaximize(handle);
    }
}

// A maximized window, frame and all, takes nearly the whole width or height its screen offers;
// the window that asked for it is far smaller until the window manager has resized it. (Some
// window managers announce no work area and no frame, so the two do not quite meet.)
bool Shell::spansScreen(const QWindow &window) {
    const QScreen *screen = window.screen();
    if (screen == nullptr)
        return true;
    const QSize available = screen->availableGeometry().size();
    const QSize frame = window.frameGeometry().size();
    return frame.width() * 10 >= available.width() * 9 ||
           frame.height() * 10 >= available.height() * 9;
}

bool Shell::eventFilter(QObject *watched, QEvent *event) {
    const bool mayRun = event->type() == QEvent::Expose ||
                        event->type() == QEvent::WindowStateChange ||
                        event->type() == QEvent::Resize;
    if (mayRun && !maximizing_.isEmpty()) {
        if (Screen *s = screenOf(static_cast<QWindow *>(watched));
            s != nullptr && maximizing_.contains(s))
            settleMaximized(*s);
    }
    if (mayRun && pending_ != nullptr && pending_->window() != nullptr &&
        pending_->window()->windowHandle() == watched) {
        QMetaObject::invokeMethod(this, &Shell::runPendingActivation, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
