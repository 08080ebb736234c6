// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/curvewalk.h"

#include "plot/repeatedsum.h"

#include <algorithm>

// Recomputes the points of a run from its stored setup. point() reaches any step directly, with
// the blend angle taken from repeatedSum, while extent() carries the angle along when it visits
// every step and calls point() when it skips. Both pass through transitionStep and plottedPoint,
// so they agree on which points count as plotted.
WalkPoint CurveWalk::point(std::uint64_t step) const {
    // The blend angle after `step` additions of EDIF: the run's E1 as step `step` begins.
    double E1 = repeatedSum(0.0, run_.curve.EDIF, step);
    const TransitionPoint p = transitionStep(run_.curve, static_cast<double>(step), E1);
    WalkPoint w;
    w.step = step;
    w.x = p.x;
    w.y = p.y;
    w.plotted = plottedPoint(p, run_.CX, run_.CY, w.sx, w.sy);
    return w;
}

WalkExtent CurveWalk::extent(std::uint64_t enough) const {
    WalkExtent e;
    const std::uint64_t n = run_.steps;
    if (n == 0)
        return e;
    // Rounded up so that no more than `enough` strides cover the run: 10 steps with `enough` 5
    // give 14 / 5 = 2, visiting 0, 2, 4, 6, 8.
    const std::uint64_t stride = n <= enough ? 1 : (n + enough - 1) / enough;
    e.sampled = stride > 1;
    auto take = [&](const WalkPoint &w) {
        if (!w.plotted)
            return;
        if (e.plotted == 0) {
            e.xMin = e.xMax = w.x;
            e.yMin = e.yMax = w.y;
        }
        e.xMin = std::min(e.xMin, w.x);
        e.xMax = std::max(e.xMax, w.x);
        e.yMin = std::min(e.yMin, w.y);
        e.yMax = std::max(e.yMax, w.y);
        ++e.plotted;
    };
    if (stride == 1) {
        // Step by step, the blend angle by repeated addition as the run forms it.
        double E1 = 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            const TransitionPoint p = transitionStep(run_.curve, static_cast<double>(i), E1);
            WalkPoint w;
            w.x = p.x;
            w.y = p.y;
            w.plotted = plottedPoint(p, run_.CX, run_.CY, w.sx, w.sy);
            take(w);
        }
        return e;
    }
    for (std::uint64_t i = 0; i < n; i += stride)
        take(point(i));
    // The stride can step over the run's end, as it does step 9 of those 10, so the last step is
    // measured too.
    take(point(n - 1));
    return e;
}
