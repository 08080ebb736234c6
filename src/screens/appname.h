// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Titles every message box of the program.
inline const QString kApplicationName = QStringLiteral("Curva di transizione");
