#include "app/shell.h"
#include "parameters/form3.h"
#include "plot/bounds.h"
#include "plot/form4.h"
#include "surface/surface.h"

#include <QGuiApplication>

#include <cmath>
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

    const double p1 = P1;
    const double ox = OX.value(), oy = OY.value();
    const double bound = AF0;
    const BusyCursor busy(bound > kBusySteps);
    for (double i = 0; i <= bound; i += 1) {
        const double thetaA = p1 * i;
        const double cA = std::cos(thetaA), sA = std::sin(thetaA);
        // Advanced before it is used: step i blends with (i + 1) * EDIF.
        E1 = E1 + EDIF;
        const double thetaB = p1 * (AF1 + DIF * i);
        const double cB = std::cos(thetaB), sB = std::sin(thetaB);
        const double xA = Va * cA, yA = Vb * sA;
        const double xB = ox + Vc * cB, yB = oy + Vd * sB;
        const double w = std::sin(p1 * E1);
        const double x = (xB - xA) * w + xA;
        const double y = (yB - yA) * w + yA;
        if (outside(x, CX) || outside(y, CY))
            continue;
        surface.setPenWidth(3);
        surface.point(toSingle(CX + x), toSingle(CY - y), Miocolor + 1);
        if (levelLines) {
            if (counter == 4) {
                counter = 0;
                surface.setPenWidth(1);
                const float x1 = toSingle(CX + xA), y1 = toSingle(CY - yA);
                const float x2 = toSingle(CX + xB), y2 = toSingle(CY - yB);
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
