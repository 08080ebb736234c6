// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/screen.h"

#include "screens/screenhost.h"
#include "surface/surfacewidget.h"

const QString Screen::kPictureShortMessage =
    QStringLiteral("Memoria insufficiente per ingrandire il disegno: resta della dimensione che "
                   "aveva, e ciò che cade fuori non viene disegnato.");

Screen::~Screen() {
    delete window_.data();
}

bool Screen::ensureWindow() {
    if (window_)
        return false;
    window_ = createWindow();
    // Told once the resize or move that asked for the picture is over.
    for (SurfaceWidget *surface : window_->findChildren<SurfaceWidget *>())
        QObject::connect(
            surface, &SurfaceWidget::pictureShort, window_,
            [this] { shell_.message(kPictureShortMessage); }, Qt::QueuedConnection);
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
