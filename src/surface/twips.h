// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

// Places and sizes of windows and controls, and the default scale of a drawing surface, are in
// twips (1/1440 inch); at 96 dots per inch 15 twips make one logical pixel.
constexpr int kTwipsPerPixel = 15;

// Twips to the nearest logical pixel, a half rounded up.
constexpr int twips(int t) {
    return (t + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

constexpr QSize twipsSize(int width, int height) {
    return QSize(twips(width), twips(height));
}

constexpr QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
