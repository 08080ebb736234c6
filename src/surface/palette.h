#pragma once

#include <QRgb>

// The standard 16-colour PC palette. An index outside 0 to 15 is taken modulo 16, so drawing
// never fails on a colour index that has grown past the palette.
QRgb paletteColour(int index);
