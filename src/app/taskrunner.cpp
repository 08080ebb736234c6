// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/taskrunner.h"

#include "plot/longtask.h"
#include "screens/progresswindow.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

// The busy windows show a wait pointer while a task runs; the progress window keeps its own.
void showBusy(const QList<QWidget *> &windows, bool busy) {
    for (QWidget *w : windows) {
        if (busy)
            w->setCursor(Qt::WaitCursor);
        else
            w->unsetCursor();
    }
}

} // namespace

void TaskRunner::run(LongTask &task, const QString &text, QWidget *owner,
                     const QList<QWidget *> &busy) {
    if (progress_ != nullptr) {
        task.finishNow(); // one task at a time; none starts another
        return;
    }
    ProgressWindow progress(owner != nullptr ? owner : QApplication::activeWindow(), text,
                            task.total());
    progress_ = &progress;
    const InputGuard guard(&progress);
    QList<QPointer<QWidget>> busyWindows;
    for (QWidget *w : busy)
        busyWindows << w;
    showBusy(busy, true);
    QEventLoop loop;
    QTimer reveal;
    reveal.setSingleShot(true);
    QObject::connect(&reveal, &QTimer::timeout, &progress, [&progress] { progress.show(); });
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
    QList<QWidget *> still;
    for (const QPointer<QWidget> &w : busyWindows) {
        if (w)
            still << w;
    }
    showBusy(still, false);
    progress_ = nullptr;
}
