// SPDX-License-Identifier: GPL-3.0-or-later
// Draws an SVG picture into a PNG file when the program is built, so that the program shows its
// notes and its window icon without an SVG renderer (and the fonts of the notes) of its own.
//
//   svgtopng INPUT.svg OUTPUT.png SCALE        a page at its own size, SCALE pixels a unit
//   svgtopng INPUT.svg OUTPUT.png SCALE SIZE   a square icon SIZE pixels across
//
// A page is opaque and uses few colours: it is stored with a colour table when its colours fit
// one, so that it takes a byte a pixel once read.
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

QImage withColourTable(const QImage &image) {
    QHash<QRgb, int> index;
    QList<QRgb> table;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!index.contains(row[x])) {
                if (table.size() == 256)
                    return image;
                index.insert(row[x], static_cast<int>(table.size()));
                table << row[x];
            }
        }
    }
    QImage indexed(image.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            out[x] = static_cast<uchar>(index.value(row[x]));
    }
    return indexed;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: svgtopng INPUT.svg OUTPUT.png SCALE [SIZE]\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const int scale = QByteArray(argv[3]).toInt();
    const int side = argc == 5 ? QByteArray(argv[4]).toInt() : 0;
    if (!renderer.isValid() || scale < 1 || side < 0) {
        std::fprintf(stderr, "svgtopng: cannot draw %s\n", argv[1]);
        return 1;
    }
    const bool icon = side > 0;
    const QSize size = icon ? QSize(side, side) : renderer.defaultSize() * scale;
    QImage image(size, icon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(icon ? Qt::transparent : Qt::white);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
    }
    if (!icon)
        image = withColourTable(image);
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "svgtopng: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
