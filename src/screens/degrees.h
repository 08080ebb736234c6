// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The degree-to-radian factor: the single-precision 3.1415927 divided by 180, rounded to single
// precision. Every angle of the program is in degrees and becomes P1 times the angle in radians.
constexpr float kDegreeToRadian = 3.1415927f / 180.0f;
