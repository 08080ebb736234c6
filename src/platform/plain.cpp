// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/plain.h"

#include <QEvent>
#include <QExposeEvent>
#include <QPointer>
#include <QWindow>

namespace {

// Passes the window's expose events on while it shows; lives as long as the context.
class ExposeWatch final : public QObject {
public:
    // Being a child of the context ends the watch: its destruction also takes the filter off the
    // window.
    ExposeWatch(QWindow *window, QObject *context, Exposes::Listener listener)
        : QObject(context), window_(window), listener_(std::move(listener)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        // Qt sends an expose event also when a window stops showing, hence the isExposed() test.
        // Comparing with window_ first keeps a cleared pointer from being used.
        if (event->type() == QEvent::Expose && watched == window_ && window_->isExposed()) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            const QRegion exposed = static_cast<QExposeEvent *>(event)->region();
            QT_WARNING_POP
            listener_(exposed, false);
        }
        // The event goes on to the window, which still needs it to repaint; the listener has run
        // before that.
        return false;
    }

private:
    QPointer<QWindow> window_;
    Exposes::Listener listener_;
};

// Calls once, as the window is exposed; lives as long as the context, or until then.
class ShownWatch final : public QObject {
public:
    ShownWatch(QWindow *window, QObject *context, std::function<void()> then)
        : QObject(context), window_(window), then_(std::move(then)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Expose && watched == window_ && window_->isExposed()) {
            // The call is queued on the context and dropped if that is destroyed first. then_ is
            // moved from here, so the filter comes off at once: a second expose before the
            // deferred deletion would find it spent.
            QMetaObject::invokeMethod(parent(), std::move(then_), Qt::QueuedConnection);
            window_->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWindow> window_;
    std::function<void()> then_;
};

} // namespace

void PlainExposes::whenShown(QWindow *window, QObject *context, std::function<void()> then) {
    if (window == nullptr || context == nullptr)
        return;
    // A window already exposed may get no further expose event to wait for. Queued on both paths,
    // `then` does not run inside this call.
    if (window->isExposed())
        QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
    else
        new ShownWatch(window, context, std::move(then));
}

void PlainExposes::watch(QWindow *window, QObject *context, Listener listener) {
    if (window != nullptr && context != nullptr)
        new ExposeWatch(window, context, std::move(listener));
}

QRegion PlainExposes::markShowing(QWindow *window) {
    // No mark is recorded. An 800 by 600 window gives 0, 0 to 799, 599, covered or not.
    return QRect(QPoint(), window->size());
}

void PlainRoundTrip::afterPendingEvents(QWindow *, QObject *context, std::function<void()> then) {
    QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
}
