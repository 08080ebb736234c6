// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/scaledsurface.h"

namespace {

// Twips per logical pixel and logical pixels per centimetre, at 96 dots per inch.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kPixelsPerCentimetre = 96.0 / 2.54;

} // namespace

void ScaledSurface::selectUnit(Unit unit) {
    if (unit == Unit::Centimetre) {
        const QSize area = scaleArea();
        scaleWidth_ = static_cast<float>(area.width() / kPixelsPerCentimetre);
        scaleHeight_ = static_cast<float>(area.height() / kPixelsPerCentimetre);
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
    return scaleWidth_ ? *scaleWidth_ : static_cast<float>(scaleArea().width() * kTwipsPerPixel);
}

float ScaledSurface::scaleHeight() const {
    return scaleHeight_ ? *scaleHeight_ : static_cast<float>(scaleArea().height() * kTwipsPerPixel);
}
