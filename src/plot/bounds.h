// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

// The clipping test of the plot: a value is outside when its size is beyond the bound. The test
// is strict, so a value on the bound is inside; a value that is not finite is always outside.
inline bool outside(double value, float bound) {
    return !(std::fabs(value) <= static_cast<double>(bound));
}

// A line is handed to the surface only when both its ends are finite in single precision.
inline bool finiteEnds(float x1, float y1, float x2, float y2) {
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}
