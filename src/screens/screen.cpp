// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/screen.h"

#include <QEvent>

namespace {

// Marks the window as reached by the keyboard the first time it is shown and activated.
class FocusShownFromStart : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
            auto *w = static_cast<QWidget *>(watched);
            w->setAttribute(Qt::WA_KeyboardFocusChange);
            if (QWidget *focus = w->focusWidget())
                focus->update();
            if (event->type() == QEvent::WindowActivate)
                deleteLater();
        }
        return false;
    }
};

} // namespace

#include "screens/controls.h"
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
    // keyboard user sees which button Enter presses. Qt takes the mark off as it shows the window.
    window->installEventFilter(new FocusShownFromStart(window));
    // The window's own font, which its controls inherit, whatever application font a desktop
    // sets: a larger one would cut their captions short in their fixed places.
    window->setFont(dialogFont());
    window->setWindowTitle(name());
    window->resize(clientArea);
}
