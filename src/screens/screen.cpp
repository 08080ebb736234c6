// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/screen.h"

Screen::~Screen() {
    delete window_.data();
}

bool Screen::ensureWindow() {
    if (window_)
        return false;
    window_ = createWindow();
    return true;
}

void Screen::prepareTopLevel(QWidget *window, QSize clientArea) const {
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The focus ring shows from the moment the screen opens, not only after the first Tab: a
    // keyboard user sees which button Enter presses.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    window->setWindowTitle(name());
    window->resize(clientArea);
}
