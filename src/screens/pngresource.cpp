// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/pngresource.h"

#include <QImageReader>

// Decodes the file strictly as PNG; a failed read returns a null QImage.
QImage readPngResource(const QString &path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
