// SPDX-License-Identifier: GPL-3.0-or-later
// A whole plot from random field texts, centre, ratio and button presses in sequence: nothing
// crashes, nothing undefined happens, and every coordinate handed to the surface is finite.

#include "fuzzapp.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "screens/form4.h"
#include "surface/surfacewidget.h"

#include <QLineEdit>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>

namespace {

// Checks every coordinate on its way to the window's own surface.
struct Checking : Surface {
    // Keeps a reference, not a copy, so the wrapped surface must outlive this object. Each call is
    // forwarded, so scale queries answer from the real surface.
    explicit Checking(RasterSurface &real) : real(real) {}
    void selectUnit(Unit unit) override { real.selectUnit(unit); }
    void setScaleWidth(float w) override { real.setScaleWidth(w); }
    void setScaleHeight(float h) override { real.setScaleHeight(h); }
    float scaleWidth() const override { return real.scaleWidth(); }
    float scaleHeight() const override { return real.scaleHeight(); }
    void setPenWidth(int w) override { real.setPenWidth(w); }
    void setPenStyle(PenStyle s) override { real.setPenStyle(s); }
    void point(float x, float y, int colour) override {
        check(std::isfinite(x) && std::isfinite(y));
        real.point(x, y, colour);
    }
    // Only the four coordinates are tested; the colour, which may be empty, passes through as it
    // is.
    void line(float x1, float y1, float x2, float y2, std::optional<int> colour) override {
        check(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2));
        real.line(x1, y1, x2, y2, colour);
    }
    void clear() override { real.clear(); }
    RasterSurface &real;
};

struct World : FuzzApp {
    // Runs once, before any input. Form4 has to exist by the end, since each input takes
    // references into it.
    World() {
        shell.showScreen(ScreenId::Form2);
        shell.showScreen(ScreenId::Form3);
        shell.form3().Command2_Click(); // the default values make Form4
        QCoreApplication::processEvents();
    }
};

// Shared by all inputs and not rebuilt between them, so field texts and lesson values from one
// input can affect the next.
World *world = nullptr;

// Long runs are no fault, only slow: the harness keeps ALFA0 to a size it can go through.
constexpr double kMostSteps = 20000;

// An ALFA0 without a number passes, so plotting is also tried in that state. The limit applies to
// the size: -20000 and 20000 pass, 20001 does not, nor does NaN, as its comparison is false.
bool runnable() {
    const Lesson &lesson = world->shell.lesson();
    return !lesson.ALFA0.hasNumber() || std::fabs(lesson.ALFA0.value()) <= kMostSteps;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    world = new World;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    Shell &shell = world->shell;
    Form2 &form2 = shell.form2();
    Form3 &form3 = shell.form3();
    Form4 &form4 = shell.form4();
    Checking surface(form4.ui()->surface->raster());
    Checking calibration(form2.ui()->surface->raster());
    QLineEdit *fields[] = {form3.ui()->Text1, form3.ui()->Text2, form3.ui()->Text3,
                           form3.ui()->Text4, form3.ui()->Text6, form3.ui()->Text7,
                           form3.ui()->Text8, form4.ui()->Text1, form4.ui()->Text2};
    shell.lesson().Miocolor = in.ConsumeIntegral<qint16>();
    // The loop ends because choosing the action uses up at least one byte per pass. A byte of 9
    // gives 9 % 7 = 2, the Text6 reader.
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 6)) {
        case 0: {
            QLineEdit *field = fields[in.ConsumeIntegralInRange<size_t>(0, std::size(fields) - 1)];
            field->setText(QString::fromStdString(in.ConsumeRandomLengthString(24)));
            break;
        }
        case 1:
            form2.scrollChanged(in.ConsumeIntegralInRange(1, 30), calibration);
            break;
        case 2:
            // Kept apart from the other readers so that Text6 can be read before them, after them
            // or not at all.
            form3.LeggiText6();
            break;
        case 3:
            form3.LeggiText1();
            form3.LeggiText2();
            form3.LeggiText3();
            form3.LeggiText4();
            form3.LeggiText7();
            form3.LeggiText8();
            break;
        case 4:
            if (runnable())
                form4.plot(surface);
            break;
        case 5:
            // CALCOLA is called here without a plot first, so AF0, which may be left from an
            // earlier action, gets the same limit. The bool is consumed only when both tests pass.
            if (runnable() && std::fabs(form4.AF0) <= kMostSteps)
                form4.CALCOLA(surface, in.ConsumeBool());
            break;
        case 6:
            if (runnable()) {
                // Clearing sits inside the guard, so a skipped plot leaves the drawing alone; case
                // 4 draws over what is there.
                surface.clear();
                form4.plot(surface);
            }
            break;
        }
    }
    return 0;
}
