// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell.h"
#include "parameters/form3.h"
#include "plot/bounds.h"
#include "plot/form4.h"
#include "plot/transition.h"
#include "surface/surface.h"

#include <QGuiApplication>

#include <limits>

namespace {

// Runs longer than this many steps show a busy pointer while they last.
constexpr double kBusySteps = 200000;

class BusyCursor {
public:
    explicit BusyCursor(bool busy) : busy_(busy && qGuiApp != nullptr) {
        if (busy_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor() {
        if (busy_)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool busy_;
};

// The colour index is a 16-bit number; past its limit it starts again from 0.
qint16 nextColour(qint16 colour) {
    return colour == std::numeric_limits<qint16>::max() ? 0 : static_cast<qint16>(colour + 1);
}

} // namespace

// The transition curve: at step i a point runs on A at parametric angle i, its partner on B at an
// angle that goes from AF1 to AFn, and the plotted point lies between them at the fraction
// sin E1 of the way, where the blend angle E1 grows by 90/AF0 per step.
void Form4::CALCOLA(Surface &surface, bool levelLines) {
    // The centre of B comes from the last activation; if its field was rejected there, there is
    // no curve to draw.
    if (OX.isRejected()) {
        shell_.message(kOXMessage);
        return;
    }
    if (OY.isRejected()) {
        shell_.message(kOYMessage);
        return;
    }
    qint16 &Miocolor = shell_.form3().Miocolor;

    Miocolor = nextColour(Miocolor);
    E1 = 0;
    EDIF = 90 / AF0;
    DIF = (AFn - AF1) / AF0;
    int counter = 0;

    const TransitionCurve curve{P1, Va, Vb, Vc, Vd, OX.value(), OY.value(), AF1, DIF, EDIF};
    const double bound = AF0;
    const BusyCursor busy(bound > kBusySteps);
    bool pointPen = false;
    for (double i = 0; i <= bound; i += 1) {
        const TransitionPoint p = transitionStep(curve, i, E1);
        if (outside(p.x, CX) || outside(p.y, CY))
            continue;
        // Every plotted point is at pen width 3; the pen is only set again after a level line.
        if (!pointPen) {
            surface.setPenWidth(3);
            pointPen = true;
        }
        // Inside the bounds, CX + x and CY - y are well within single precision.
        surface.point(static_cast<float>(CX + p.x), static_cast<float>(CY - p.y), Miocolor + 1);
        if (levelLines) {
            if (counter == 4) {
                counter = 0;
                surface.setPenWidth(1);
                pointPen = false;
                const float x1 = toSingle(CX + p.xA), y1 = toSingle(CY - p.yA);
                const float x2 = toSingle(CX + p.xB), y2 = toSingle(CY - p.yB);
                if (finiteEnds(x1, y1, x2, y2))
                    surface.line(x1, y1, x2, y2, Miocolor + 2);
            } else {
                ++counter;
            }
        }
        if (Miocolor > 12)
            Miocolor = 1;
    }
}
