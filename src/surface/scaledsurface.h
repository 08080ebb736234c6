// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/surface.h"

#include <QSize>

#include <optional>

// A surface whose user scale spans a client area of logical pixels: until the program sets a
// scale width or height, it is the area's size in twips; choosing centimetres sets both from the
// area's size at 96 pixels an inch. The surface is told of every change of the scale through
// scaleChanged(), and tells of its area through scaleArea().
class ScaledSurface : public Surface {
public:
    void selectUnit(Unit unit) override;
    void setScaleWidth(float width) override;
    void setScaleHeight(float height) override;
    float scaleWidth() const override;
    float scaleHeight() const override;

protected:
    virtual QSize scaleArea() const = 0;
    virtual void scaleChanged() = 0;

private:
    std::optional<float> scaleWidth_;
    std::optional<float> scaleHeight_;
};
