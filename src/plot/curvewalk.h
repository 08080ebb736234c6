// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/transition.h"

#include <cstdint>
#include <optional>

// One step of a transition run as a reader goes along it: where the plotted point is in the
// plot's own coordinates (from O, y upwards), and where the surface has it, if it drew it.
struct WalkPoint {
    std::uint64_t step = 0;
    double x = 0, y = 0;
    bool plotted = false; // inside the bounds: the surface drew it
    float sx = 0, sy = 0; // the point as handed to the surface, (CX + x, CY - y)
};

// The extent of the points a run plotted, and how many it plotted.
struct WalkExtent {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    std::uint64_t plotted = 0;
    bool sampled = false; // a long run is measured on evenly spread steps, not on all
};

// Goes along the steps a run drew, by step number, without drawing them: each step's point comes
// from the same arithmetic as the run's, the blend angle from the exact repeated sum.
class CurveWalk {
public:
    explicit CurveWalk(const TransitionSetup &run) : run_(run) {}

    // The steps the run went through (as far as it went, when cancelled).
    std::uint64_t steps() const { return run_.steps; }
    WalkPoint point(std::uint64_t step) const;
    // Over every step up to `enough` of them, over that many evenly spread ones past it.
    WalkExtent extent(std::uint64_t enough = std::uint64_t(1) << 20) const;
    const TransitionSetup &run() const { return run_; }

private:
    TransitionSetup run_;
};
