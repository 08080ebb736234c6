// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/roundtrip.h"

#include <QHash>
#include <QPointer>

class X11Connection;

// A message the program sends to one of its own windows comes back to it behind every event the
// server made before it: its arrival closes the round trip. Nothing waits for the server.
class X11RoundTrip final : public RoundTrip {
public:
    explicit X11RoundTrip(X11Connection &x);

    void afterPendingEvents(QWindow *window, QObject *context, std::function<void()> then) override;

private:
    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> then;
    };

    X11Connection &x_;
    quint32 nextToken_ = 1;
    QHash<quint32, Waiting> waiting_;
};
