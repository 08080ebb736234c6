// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/fieldvalue.h"

#include <QColor>
#include <QLocale>
#include <QString>

#include <optional>

class QLineEdit;
class ScreenHost;

// The colours a field shows: normal, and marked as rejected.
inline const QColor kFieldNormal(255, 255, 255);
inline const QColor kFieldRejected(255, 0, 0);

QColor fieldColour(const QLineEdit &field);
void setFieldColour(QLineEdit &field, const QColor &colour);

// The numeric test and conversion of a field's text by the locale's rules. Blanks around the
// number are allowed; the empty text, a text with the locale's digit-group separator, and a text
// that would give an infinite or undefined value, are no number.
std::optional<double> parseNumber(const QString &text, const QLocale &locale = QLocale());

// What one field reader needs to know of its field.
struct FieldRule {
    QString message;         // shown when the text is no number
    bool refuseZero = false; // ALFA0 may not be zero
};

// Reads one field into its variable. A text that is no number shows the rule's message, then
// empties the field and marks it red; a refused zero shows "Non Valido ALFA0=0 " and leaves the
// field alone. Either way the variable takes the rejected mark; otherwise it takes the number and
// the field's colour is not touched.
void readField(QLineEdit &field, FieldValue &variable, const FieldRule &rule, ScreenHost &shell);
