// The field reader on any text, under an Italian and an English locale: it stores a finite
// number and shows nothing, or it stores the rejected mark after exactly one message.

#include "app/messagebox.h"
#include "app/shell.h"
#include "parameters/fieldreader.h"

#include <QApplication>
#include <QLineEdit>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

struct Counter : MessageBox {
    void show(const QString &) override { ++shown; }
    int shown = 0;
};

struct World {
    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    Counter messages;
    Shell shell{messages, [] {}};
    QLineEdit field;
};

World *world = nullptr;

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
