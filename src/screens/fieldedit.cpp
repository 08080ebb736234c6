// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/fieldedit.h"

const QString FieldEdit::kInvalidText = QStringLiteral("Valore non valido: scrivere un numero.");

// Without a description of its own, a field is described by its tooltip.
void FieldEdit::setInvalid(bool invalid) {
    if (invalid_ == invalid)
        return;
    invalid_ = invalid;
    setAccessibleDescription(invalid ? kInvalidText + QLatin1Char(' ') + toolTip() : QString());
}
