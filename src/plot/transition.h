// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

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
