// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

// Tells a screen reader a short message wherever the focus is: that the drawing changed, where
// the cursor on the curve is. Qt from 6.8 has an announcement for it; before, the message is a
// notification that shows, which Orca reads as it shows. It takes no room and draws nothing.
class Announcer final : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent);

    void announce(const QString &message);
    // The last message, as the notification holds it.
    QString message() const { return accessibleName(); }
};
