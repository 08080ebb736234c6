// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>

#include <cmath>

// A rectangle of whole pixels taken to another grid of pixels (logical to device pixels, or
// back) and rounded outwards there: the smallest rectangle of that grid that covers it. `to` maps
// a pixel edge of this grid to the other's.
template <typename Map> QRect roundedOutwards(const QRect &r, Map to) {
    const int left = static_cast<int>(std::floor(to(r.left())));
    const int top = static_cast<int>(std::floor(to(r.top())));
    const int right = static_cast<int>(std::ceil(to(r.right() + 1)));
    const int bottom = static_cast<int>(std::ceil(to(r.bottom() + 1)));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
