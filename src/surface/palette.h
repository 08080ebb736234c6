// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>

#include <array>

// The standard 16-colour PC palette.
inline constexpr std::array<QRgb, 16> kPalette = {
    0xff000000u, 0xff000080u, 0xff008000u, 0xff008080u, 0xff800000u, 0xff800080u,
    0xff808000u, 0xffc0c0c0u, 0xff808080u, 0xff0000ffu, 0xff00ff00u, 0xff00ffffu,
    0xffff0000u, 0xffff00ffu, 0xffffff00u, 0xffffffffu,
};

// An index outside 0 to 15 is taken modulo 16 (negative ones too), so drawing never fails on a
// colour index that has grown past the palette.
inline unsigned char paletteIndex(int index) {
    return static_cast<unsigned char>(static_cast<unsigned>(index) & 15u);
}

inline QRgb paletteColour(int index) {
    return kPalette[paletteIndex(index)];
}
