// SPDX-License-Identifier: GPL-3.0-or-later
// The field reader on any text, under an Italian and an English locale: it stores a finite
// number and shows nothing, or it stores the rejected mark after exactly one message.

#include "fuzzapp.h"
#include "screens/fieldreader.h"

#include <QLineEdit>

#include <cmath>
#include <cstdint>

namespace {

struct World : FuzzApp {
    QLineEdit field;
};

World *world = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    world = new World;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    QLocale::setDefault((data[0] & 1) != 0 ? QLocale(QLocale::Italian, QLocale::Italy)
                                           : QLocale(QLocale::English, QLocale::UnitedStates));
    const bool alfa0 = (data[0] & 2) != 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                           static_cast<qsizetype>(size - 1));
    world->field.setText(text);
    world->messages.shown = 0;
    FieldValue value;
    readField(world->field, value, {QStringLiteral("non è un numero"), alfa0}, world->shell);
    if (value.isRejected()) {
        check(world->messages.shown == 1);
    } else {
        check(world->messages.shown == 0);
        check(value.hasNumber() && std::isfinite(value.value()));
        check(world->field.text() == text);
        check(!(alfa0 && value.value() == 0.0));
    }
    return 0;
}
