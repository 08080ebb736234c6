// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/transition.h"
#include "plot/transitionrun.h"
#include "screens/form3.h"
#include "screens/form4.h"
#include "screens/screenhost.h"
#include "surface/rastersurface.h"

#include <limits>
#include <memory>
#include <new>

namespace {

// The colour index is a 16-bit number; past its limit it starts again from 0.
qint16 nextColour(qint16 colour) {
    return colour == std::numeric_limits<qint16>::max() ? 0 : static_cast<qint16>(colour + 1);
}

} // namespace

const QString Form4::kRunText = QStringLiteral("Tracciamento della curva di transizione…");
const QString Form4::kNoMemoryMessage =
    QStringLiteral("Memoria insufficiente: la curva di transizione non è stata tracciata.");
const QString Form4::kLevelRunText =
    QStringLiteral("Tracciamento della curva di transizione e delle linee di livello…");

// The transition curve: at step i a point runs on A at parametric angle i, its partner on B at an
// angle that goes from AF1 to AFn, and the plotted point lies between them at the fraction
// sin E1 of the way, where the blend angle E1 grows by 90/AF0 per step.
void Form4::CALCOLA(Surface &surface, bool levelLines) {
    calcola(surface, nullptr, levelLines);
}

void Form4::CALCOLA(RasterSurface &raster, bool levelLines) {
    calcola(raster, &raster, levelLines);
}

void Form4::calcola(Surface &surface, RasterSurface *spreadOn, bool levelLines) {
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
    ++plotsSinceClear_;
    levelLinesSinceClear_ = levelLinesSinceClear_ || levelLines;

    Miocolor = nextColour(Miocolor);
    E1 = 0;
    EDIF = 90 / AF0;
    DIF = (AFn - AF1) / AF0;

    TransitionSetup setup;
    setup.curve = {P1, Va, Vb, Vc, Vd, OX.value(), OY.value(), AF1, DIF, EDIF};
    setup.CX = CX;
    setup.CY = CY;
    setup.steps = transitionSteps(AF0);
    setup.levelLines = levelLines;

    // The screen's picture keeps a record of the run, as far as it goes.
    RasterSurface *screen = screenSurface(surface);
    const std::optional<SurfaceSetting> before =
        screen != nullptr ? std::optional(SurfaceSetting::of(*screen)) : std::nullopt;
    const qint16 colourAtStart = Miocolor;

    if (spreadOn == nullptr || setup.steps <= parallelFrom_) {
        drawTransitionSteps(surface, setup, Miocolor, E1);
        if (before)
            record_.addTransition(*before, setup, colourAtStart, std::nullopt);
        return;
    }

    // A long run goes on behind the progress window, and what it has drawn when it ends, or is
    // cancelled, is what its first steps drew: the colour index and the pen are left as those
    // steps left them.
    std::unique_ptr<TransitionRun> run;
    try {
        run = std::make_unique<TransitionRun>(*spreadOn, setup, Miocolor);
    } catch (const std::bad_alloc &) {
        // As a run that plotted nothing: the colour index moved on, the blend angle at 0.
        if (before) {
            TransitionSetup reached = setup;
            reached.steps = 0;
            record_.addTransition(*before, reached, colourAtStart, 0);
        }
        shell_.message(kNoMemoryMessage);
        return;
    }
    shell_.runTask(*run, levelLines ? kLevelRunText : kRunText);
    const TransitionOutcome &done = run->outcome();
    if (before) {
        TransitionSetup reached = setup;
        reached.steps = done.steps;
        record_.addTransition(*before, reached, colourAtStart, done.plotted);
    }
    E1 = done.E1;
    Miocolor = run->rule().colourIndexAfter(done.plotted);
    if (const auto pen = run->rule().penAfter(done.plotted))
        surface.setPenWidth(*pen);
}
