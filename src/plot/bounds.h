#pragma once

#include <cmath>

// The clipping test of the plot: a value is outside when its size is beyond the bound. The test
// is strict, so a value on the bound is inside; a value that is not finite is always outside.
inline bool outside(double value, float bound) {
    return !(std::fabs(value) <= static_cast<double>(bound));
}
