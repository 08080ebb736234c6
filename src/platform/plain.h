// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/exposes.h"
#include "platform/roundtrip.h"
#include "platform/windowmanager.h"

// The platform where there is no X11 connection: what Qt says is all there is to know.

// Exposes come as Qt's expose events, with no order; what shows is the whole window.
class PlainExposes final : public Exposes {
public:
    // `keepsCovered`: the window system keeps each window's picture whole while it is covered
    // (a Wayland compositor); otherwise covering loses it (the offscreen platform).
    explicit PlainExposes(bool keepsCovered) : keepsCovered_(keepsCovered) {}

    bool losesCovered() override { return !keepsCovered_; }
    void watch(QWindow *window, QObject *context, Listener listener) override;
    void whenShown(QWindow *window, QObject *context, std::function<void()> then) override;
    QRegion markShowing(QWindow *window) override;

private:
    bool keepsCovered_;
};

// No window manager to ask: a window's state is what Qt made it.
class PlainWindowManager final : public WindowManager {
public:
    std::optional<bool> maximizedNow(QWindow *) override { return std::nullopt; }
    void askToMaximize(QWindow *) override {}
    bool forwardOnlyAtMap(QWindow *) override { return false; }
};

// Qt has delivered what the window system made once the event loop comes round again.
class PlainRoundTrip final : public RoundTrip {
public:
    void afterPendingEvents(QWindow *window, QObject *context, std::function<void()> then) override;
};
