// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/transition.h"
#include "plot/transitionrun.h"
#include "screens/form4.h"
#include "screens/lesson.h"
#include "screens/screenhost.h"
#include "surface/rastersurface.h"

#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace {

// The colour index is a 16-bit number; past its limit it starts again from 0.
qint16 nextColour(qint16 colour) {
    return colour == std::numeric_limits<qint16>::max() ? 0 : static_cast<qint16>(colour + 1);
}

} // namespace

const QString Form4::kRunText = QStringLiteral("Tracciamento della curva di transizione…");
const QString Form4::kNoMemoryMessage =
    QStringLiteral("Memoria insufficiente per tracciare la curva: chiudere altri programmi, o "
                   "rimpicciolire la finestra, e riprovare.");
const QString Form4::kLevelRunText =
    QStringLiteral("Tracciamento della curva di transizione e delle linee di livello…");

// The transition curve: at step i a point runs on A at parametric angle i, its partner on B at an
// angle that goes from AF1 to AFn, and the plotted point lies between them at the fraction
// sin E1 of the way, where the blend angle E1 grows by 90/AF0 per step.
void Form4::CALCOLA(Surface &surface, bool levelLines) {
    calcola(surface, nullptr, levelLines);
}

void Form4::calcola(Surface &surface, PlotRecord *record, bool levelLines) {
    // The centre of B comes from the last activation; if its field was rejected there, there is
    // no curve to draw.
    if (lesson_.OX.isRejected()) {
        shell_.message(kOXMessage);
        return;
    }
    if (lesson_.OY.isRejected()) {
        shell_.message(kOYMessage);
        return;
    }
    qint16 &Miocolor = lesson_.Miocolor;
    const auto plotsBefore = plotsSinceClear_;
    const bool levelLinesBefore = levelLinesSinceClear_;
    ++plotsSinceClear_;
    levelLinesSinceClear_ = levelLinesSinceClear_ || levelLines;

    Miocolor = nextColour(Miocolor);
    E1 = 0;
    EDIF = 90 / AF0;
    DIF = (AFn - AF1) / AF0;

    TransitionSetup setup;
    setup.curve = {P1, Va, Vb, Vc, Vd, lesson_.OX.value(), lesson_.OY.value(), AF1, DIF, EDIF};
    setup.CX = CX;
    setup.CY = CY;
    setup.steps = transitionSteps(AF0);
    setup.levelLines = levelLines;

    // The picture's record keeps the run, as far as it goes.
    RasterSurface *raster = surface.asRaster();
    const std::optional<SurfaceSetting> before = record != nullptr && raster != nullptr
                                                     ? std::optional(SurfaceSetting::of(*raster))
                                                     : std::nullopt;
    const qint16 colourAtStart = Miocolor;

    // A long run on a picture is spread over the cores and leaves the event loop free; any other
    // is drawn step by step here, before that would pay.
    if (raster == nullptr || setup.steps <= parallelFrom_) {
        drawTransitionSteps(surface, setup, Miocolor, E1);
        if (before)
            record->addTransition(*before, setup, colourAtStart, std::nullopt);
        return;
    }

    // A long run goes on behind the progress window, and what it has drawn when it ends, or is
    // cancelled, is what its first steps drew: the colour index and the pen are left as those
    // steps left them.
    std::unique_ptr<TransitionRun> run;
    try {
        run = std::make_unique<TransitionRun>(*raster, setup, Miocolor);
    } catch (const std::bad_alloc &) {
        // As a run that plotted nothing: the colour index moved on, the blend angle at 0, and the
        // drawing's description counts no curve for it.
        plotsSinceClear_ = plotsBefore;
        levelLinesSinceClear_ = levelLinesBefore;
        if (before) {
            TransitionSetup reached = setup;
            reached.steps = 0;
            record->addTransition(*before, reached, colourAtStart, 0);
        }
        shell_.message(kNoMemoryMessage);
        return;
    }
    shell_.runTask(*run, levelLines ? kLevelRunText : kRunText);
    const TransitionOutcome &done = run->outcome();
    if (before) {
        TransitionSetup reached = setup;
        reached.steps = done.steps;
        record->addTransition(*before, reached, colourAtStart, done.plotted);
    }
    E1 = done.E1;
    Miocolor = run->rule().colourIndexAfter(done.plotted);
    if (const auto pen = run->rule().penAfter(done.plotted))
        surface.setPenWidth(*pen);
}
