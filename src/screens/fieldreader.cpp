// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/fieldreader.h"

#include "screens/fieldedit.h"
#include "screens/screenhost.h"

#include <QLineEdit>

#include <cmath>

QColor fieldColour(const QLineEdit &field) {
    return field.palette().color(QPalette::Base);
}

void setFieldColour(QLineEdit &field, const QColor &colour) {
    QPalette p = field.palette();
    // The text as a pair with the background, whatever the desktop's palette: white text on the
    // white field of a high-contrast palette is not read.
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Text, QColor(0, 0, 0));
    field.setPalette(p);
    // A screen reader hears the red marking as the field's invalid state.
    if (auto *edit = qobject_cast<FieldEdit *>(&field))
        edit->setInvalid(colour == kFieldRejected);
}

std::optional<double> parseNumber(const QString &text, const QLocale &locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // A student who types "1.000" in Italian means one, not a thousand: digit grouping is no
    // number at all, so the field says so instead of reading another value silently.
    QLocale strict = locale;
    strict.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void readField(QLineEdit &field, FieldValue &variable, const FieldRule &rule, ScreenHost &shell) {
    const std::optional<double> number = parseNumber(field.text());
    if (!number) {
        shell.message(rule.message);
        field.setText(QString());
        setFieldColour(field, kFieldRejected);
        variable = FieldValue::rejected();
        return;
    }
    variable = FieldValue::number(*number);
    if (rule.refuseZero && *number == 0.0) {
        shell.message(QStringLiteral("Non Valido ALFA0=0 "));
        variable = FieldValue::rejected();
    }
}
