// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

// A PNG picture of the program's own, read by the built-in PNG reader. Left to itself, the
// toolkit asks every image format plugin whether it can read the file first, and that loads them
// all, the SVG renderer with them.
QImage readPngResource(const QString &path);
