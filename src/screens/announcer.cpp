// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/announcer.h"

#include <QAccessible>

Announcer::Announcer(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    hide();
}

void Announcer::announce(const QString &message) {
    setAccessibleName(message);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(this, message);
    QAccessible::updateAccessibility(&event);
#else
    // Shown anew for each message: the reader reads a notification as it shows.
    hide();
    show();
#endif
}
