// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Told as an activation of its screen begins: the window is on screen at its final size, every
// event the window system made before has been handled, and the screen's handler is about to draw.
class ActivationListener {
public:
    virtual void activationBegins() = 0;

protected:
    ~ActivationListener() = default;
};
