// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/exposes.h"
#include "platform/roundtrip.h"
#include "platform/windowmanager.h"

#include <QObject>

#include <memory>

class QWindow;
class WaylandActivation;

// What the program needs of the window system beyond what Qt says, for the application's
// connection: the X11 units where Qt runs on X11, plain ones elsewhere (Wayland, offscreen).
class Platform : public QObject {
    Q_OBJECT

public:
    // The platform of the running application, made on the first call: called before the first
    // window is shown, so that it sees that window's first events. A new application gets a new
    // one.
    static Platform &current();

    Exposes &exposes() { return *exposes_; }
    WindowManager &windowManager() { return *windowManager_; }
    RoundTrip &roundTrip() { return *roundTrip_; }

    // Brings the window forward and makes it active where Qt's raise and activation cannot: on
    // Wayland, through the activation protocol with the serial of the last press. False where
    // Qt's are left to do it.
    bool bringForward(QWindow *window);

    ~Platform() override;

private:
    explicit Platform(QObject *application);

    std::unique_ptr<QObject> connection_; // the X11 connection's state, where there is one
    std::unique_ptr<Exposes> exposes_;
    std::unique_ptr<WindowManager> windowManager_;
    std::unique_ptr<RoundTrip> roundTrip_;
    std::unique_ptr<WaylandActivation> wayland_;
};
