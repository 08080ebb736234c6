// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/bounds.h"
#include "surface/surface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

// The arithmetic of one step of the transition curve, in double precision.
struct TransitionCurve {
    double p1;             // the single-precision degree-to-radian factor, widened
    double Va, Vb, Vc, Vd; // semi-axes of A and B
    double ox, oy;         // centre of B
    double AF1;            // B's first angle
    double DIF;            // growth of B's angle per step
    double EDIF;           // growth of the blend angle per step
};

struct TransitionPoint {
    double xA, yA; // A's point at angle i
    double xB, yB; // B's partner point
    double x, y;   // the blended point
};

// Step i: A's point at angle i, B's at AF1 + DIF * i, and the point at the fraction sin E1 of
// the way from A's to B's. E1 is advanced before it is used, so step i blends with
// (i + 1) * EDIF, formed by repeated addition.
inline TransitionPoint transitionStep(const TransitionCurve &c, double i, double &E1) {
    const double thetaA = c.p1 * i;
    const double cA = std::cos(thetaA), sA = std::sin(thetaA);
    E1 = E1 + c.EDIF;
    const double thetaB = c.p1 * (c.AF1 + c.DIF * i);
    const double cB = std::cos(thetaB), sB = std::sin(thetaB);
    TransitionPoint p;
    p.xA = c.Va * cA;
    p.yA = c.Vb * sA;
    p.xB = c.ox + c.Vc * cB;
    p.yB = c.oy + c.Vd * sB;
    const double w = std::sin(c.p1 * E1);
    p.x = (p.xB - p.xA) * w + p.xA;
    p.y = (p.yB - p.yA) * w + p.yA;
    return p;
}

// The steps of one run: i = 0, 1, … as long as i <= AF0, the bound taken once. The step counter
// is a double, and once it reaches 2^53 adding 1 leaves it where it is: the run ends there, after
// at most 2^53 + 1 steps.
inline std::uint64_t transitionSteps(double AF0) {
    constexpr double kLastCount = 9007199254740992.0; // 2^53
    if (!(AF0 >= 0))
        return 0;
    return static_cast<std::uint64_t>(std::min(std::floor(AF0), kLastCount)) + 1;
}

// Everything a run needs but the colour index: the curve, the bounds, how many steps and whether
// every fifth plotted point gets its level line.
struct TransitionSetup {
    TransitionCurve curve;
    float CX = 0, CY = 0;
    std::uint64_t steps = 0;
    bool levelLines = false;
};

// The blended point as handed to the surface, (CX + x, CY - y); false when it lies outside the
// bounds and the step draws nothing.
inline bool plottedPoint(const TransitionPoint &p, float CX, float CY, float &x, float &y) {
    if (outside(p.x, CX) || outside(p.y, CY))
        return false;
    // Inside the bounds, CX + x and CY - y are well within single precision.
    x = roundedToSingle(CX + p.x);
    y = roundedToSingle(CY - p.y);
    return true;
}

// The steps first, first + 1, … first + count - 1 of a run, from the blend angle E1 before the
// first of them, left as they leave it: plotted(k, p, x, y) for each step k (counted from first)
// whose point is plotted, at (x, y) as handed to the surface. Every way of drawing a run, and the
// benchmarks' measure of its arithmetic alone, goes through this loop.
template <typename Plotted>
void forEachPlotted(const TransitionSetup &setup, std::uint64_t first, std::uint64_t count,
                    double &E1, Plotted plotted) {
    for (std::uint64_t k = 0; k < count; ++k) {
        const TransitionPoint p = transitionStep(setup.curve, static_cast<double>(first + k), E1);
        float x = 0, y = 0;
        if (plottedPoint(p, setup.CX, setup.CY, x, y))
            plotted(k, p, x, y);
    }
}

// The level line from A's point to B's as handed to the surface; false when an end is beyond
// single precision and the line is not drawn.
inline bool levelLineEnds(const TransitionPoint &p, float CX, float CY, std::array<float, 4> &e) {
    e = {toSingle(CX + p.xA), toSingle(CY - p.yA), toSingle(CX + p.xB), toSingle(CY - p.yB)};
    return finiteEnds(e[0], e[1], e[2], e[3]);
}
