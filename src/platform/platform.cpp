// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/platform.h"

#include "platform/plain.h"
#include "platform/waylandactivation.h"
#include "platform/x11connection.h"
#include "platform/x11exposes.h"
#include "platform/x11roundtrip.h"
#include "platform/x11windowmanager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

Platform &Platform::current() {
    // Made for the application and gone with it: a later application (and its connection) gets
    // one of its own.
    static QPointer<Platform> platform;
    if (platform.isNull())
        platform = new Platform(QCoreApplication::instance());
    return *platform;
}

Platform::Platform(QObject *application) : QObject(application) {
    if (xcb_connection_t *c = X11Connection::ofApplication()) {
        auto x = std::make_unique<X11Connection>(c);
        exposes_ = std::make_unique<X11Exposes>(*x);
        windowManager_ = std::make_unique<X11WindowManager>(*x);
        roundTrip_ = std::make_unique<X11RoundTrip>(*x);
        connection_ = std::move(x);
        return;
    }
    // A Wayland compositor keeps each window's picture whole while it is covered; elsewhere
    // (the offscreen platform) nothing does.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    exposes_ = std::make_unique<PlainExposes>(wayland);
    windowManager_ = std::make_unique<PlainWindowManager>();
    roundTrip_ = std::make_unique<PlainRoundTrip>();
    if (wayland)
        wayland_ = WaylandActivation::ofApplication();
}

bool Platform::bringForward(QWindow *window) {
    return wayland_ && wayland_->activate(window);
}

// The units go before the connection they follow.
Platform::~Platform() {
    wayland_.reset();
    exposes_.reset();
    windowManager_.reset();
    roundTrip_.reset();
    connection_.reset();
}
