// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>

class QWindow;

// Brings a window of the program forward and makes it active on a Wayland compositor, through
// the activation protocol (xdg-activation-v1), as the press of a button or a key asks for it.
//
// A compositor grants the activation only to a token asked for with the serial of an input event
// it still counts as the user's: GNOME's takes that of the press of the pointer's button (or of a
// key) on the surface it went to, and refuses the release's, which is the last event Qt has seen
// when a button's click is handled, and which Qt's own activation asks with. The program keeps a
// pointer and a keyboard of the seat of its own, on Qt's connection, to know the serial and the
// surface of the last press; it asks for the token with them, and hands the token to Qt's
// activation of the window once it comes (Qt takes it from XDG_ACTIVATION_TOKEN).
//
// Built where Qt (6.5 and later) tells the program its Wayland connection; elsewhere there is
// none, and the program runs through XWayland on a Wayland desktop.
class WaylandActivation : public QObject {
public:
    // Whether the program was built with it.
    static const bool built;

    // Where Qt runs on Wayland and the compositor offers the protocol; none elsewhere.
    static std::unique_ptr<WaylandActivation> ofApplication();
    ~WaylandActivation() override;

    // Asks for the window to be activated with the last press; false where there is none, or its
    // window has been hidden since, and Qt's own activation is left to try.
    bool activate(QWindow *window);

    struct State; // the seat's and the protocol's objects, and what they told

private:
    explicit WaylandActivation(std::unique_ptr<State> state);
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<State> state_;
};
