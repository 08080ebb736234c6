// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <limits>
#include <optional>

class RasterSurface;

// The drawing surface on which the calibration and plot screens draw: a canvas with a user scale
// (origin at the top-left corner, x to the right, y downwards), a pen, points, lines and clear.
// Coordinates are single-precision user units; what falls outside the client area does not show.
class Surface {
public:
    enum class Unit { UserDefined, Centimetre };
    enum class PenStyle { Solid, Dotted };

    virtual ~Surface() = default;

    // Resets the scale to the client area measured in the unit; setting a scale width and height
    // afterwards governs.
    virtual void selectUnit(Unit unit) = 0;
    virtual void setScaleWidth(float width) = 0;
    virtual void setScaleHeight(float height) = 0;
    virtual float scaleWidth() const = 0;
    virtual float scaleHeight() const = 0;

    // Pen width in pixels. A dotted style shows only at width 1; wider pens draw solid.
    virtual void setPenWidth(int width) = 0;
    virtual void setPenStyle(PenStyle style) = 0;

    // A dot the pen width across, centred on (x, y), in a palette colour; the style does not apply.
    virtual void point(float x, float y, int colour) = 0;
    // A line in the pen's width and style, in a palette colour or, without one, the foreground.
    virtual void line(float x1, float y1, float x2, float y2,
                      std::optional<int> colour = std::nullopt) = 0;
    // Paints everything in the background colour; scale and pen stay.
    virtual void clear() = 0;

    // The picture of pixels this surface draws into, which a long run can spread over the cores;
    // none for a surface that only takes the operations one at a time.
    virtual RasterSurface *asRaster() { return nullptr; }
};

// A double-precision result rounded to single precision, for certain. The empty statement after
// the rounding hides from the compiler that the float came from the double, so that no drawing
// goes on with the double in its place: GCC 12's vectorizer, packing a point's two coordinates
// into one register, was seen to leave the rounding out, and a run spread over the cores then put
// a dot a pixel away from the one the steps drawn in order put there.
inline float roundedToSingle(double value) {
    float rounded = static_cast<float>(value);
#if defined(__x86_64__)
    asm("" : "+x"(rounded));
#elif defined(__aarch64__)
    asm("" : "+w"(rounded));
#else
    asm("" : "+m"(rounded));
#endif
    return rounded;
}

// The one rounding of a double-precision result to the single precision in which coordinates are
// handed to the surface. Values beyond the single-precision range become infinite, which the
// surface never draws.
inline float toSingle(double value) {
    constexpr double limit = std::numeric_limits<float>::max();
    if (value > limit)
        return std::numeric_limits<float>::infinity();
    if (value < -limit)
        return -std::numeric_limits<float>::infinity();
    return roundedToSingle(value);
}
