// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nosettings.h"

#include <QSettings>

void keepNoSettings() {
    const QString nowhere = QStringLiteral("/dev/null/curva-transizione");
    // Each format has a path of its own, and only QSettings objects made afterwards use it.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, nowhere);
}
