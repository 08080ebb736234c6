// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

// The value of sum after `count` times sum = sum + step in double precision, found without making
// every addition where that is safe.
//
// Within one binade [2^e, 2^(e+1)) every double is a whole multiple J of u = 2^(e-52), and adding
// step gives the multiple nearest to J + step/u. Unless step/u lies exactly half-way between two
// whole numbers, that is J + m with the same m at every addition, for as long as the sum stays
// inside the binade, so n additions give J + n*m exactly. At a tie the rounding goes to the even
// multiple: once J is even, every later addition adds the same even amount. Near the top of a
// binade, and for a sum that is zero, negative, subnormal or not finite, the additions are made
// one by one.
inline double repeatedSum(double sum, double step, std::uint64_t count) {
    constexpr double kTop = 9007199254740992.0; // 2^53: J stays below it within a binade
    while (count > 0) {
        if (!std::isfinite(sum) || !std::isfinite(step) || step == 0) {
            // Settled after at most two additions: x + 0, inf + finite, NaN + anything.
            for (int k = 0; k < 2 && count > 0; ++k, --count)
                sum = sum + step;
            return sum;
        }
        if (!(sum >= DBL_MIN) || step < 0) {
            sum = sum + step;
            --count;
            continue;
        }
        int exponent = 0;
        std::frexp(sum, &exponent);                           // sum = f * 2^exponent, 0.5 <= f < 1
        const double J = std::ldexp(sum, 53 - exponent);      // whole, 2^52 <= J < 2^53
        const double ratio = std::ldexp(step, 53 - exponent); // step / u, exact unless tiny
        if (!(ratio < kTop)) {
            sum = sum + step;
            --count;
            continue;
        }
        const double whole = std::floor(ratio);
        const double fraction = ratio - whole;
        const auto j = static_cast<std::uint64_t>(J);
        auto m = static_cast<std::uint64_t>(whole);
        if (fraction == 0.5) {
            if (j % 2 != 0) {
                sum = sum + step; // the tie makes J even
                --count;
                continue;
            }
            m += m % 2;
        } else if (fraction > 0.5) {
            ++m;
        }
        if (m == 0)
            return sum; // each addition rounds back to the same sum
        // Additions that keep J + k*m at least two units below 2^53 stay inside the binade.
        const auto top = static_cast<std::uint64_t>(kTop) - 2;
        const std::uint64_t room = j < top ? (top - j) / m : 0;
        if (room == 0) {
            sum = sum + step;
            --count;
            continue;
        }
        const std::uint64_t k = count < room ? count : room;
        sum = std::ldexp(static_cast<double>(j + k * m), exponent - 53);
        count -= k;
    }
    return sum;
}
