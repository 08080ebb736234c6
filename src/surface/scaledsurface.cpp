// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/scaledsurface.h"

#include "surface/twips.h"

namespace {

// Logical pixels per centimetre, at 96 dots per inch.
constexpr double kPixelsPerCentimetre = 96.0 / 2.54;

} // namespace

void ScaledSurface::selectUnit(Unit unit) {
    if (unit == Unit::Centimetre) {
        const QSize area = scaleArea();
        // An area 960 pixels wide gives 960 / 37.795, or 25.4 centimetres, which stays the scale
        // when the area changes size.
        scaleWidth_ = static_cast<float>(area.width() / kPixelsPerCentimetre);
        scaleHeight_ = static_cast<float>(area.height() / kPixelsPerCentimetre);
        // Called once both sizes are in place, so that the subclass does not read a new width
        // beside an old height.
        scaleChanged();
    }
}

void ScaledSurface::setScaleWidth(float width) {
    scaleWidth_ = width;
    scaleChanged();
}

void ScaledSurface::setScaleHeight(float height) {
    scaleHeight_ = height;
    scaleChanged();
}

float ScaledSurface::scaleWidth() const {
    // A width set to 0 still counts as set. Without one, the width follows the area at each call:
    // 640 pixels give 9600.
    return scaleWidth_ ? *scaleWidth_
                       : static_cast<float>(scaleArea().width() * double(kTwipsPerPixel));
}

float ScaledSurface::scaleHeight() const {
    return scaleHeight_ ? *scaleHeight_
                        : static_cast<float>(scaleArea().height() * double(kTwipsPerPixel));
}
