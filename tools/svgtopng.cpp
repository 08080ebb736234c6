// SPDX-License-Identifier: GPL-3.0-or-later
// Draws an SVG picture into a PNG file when the program is built, so that the program shows its
// notes and its window icon without an SVG renderer (and the fonts of the notes) of its own.
//
//   svgtopng INPUT.svg OUTPUT.png SCALE        a page at its own size, SCALE pixels a unit
//   svgtopng INPUT.svg OUTPUT.png SCALE SIZE   a square icon SIZE pixels across
//
// A page is opaque and uses few colours: it is stored with a colour table when its colours fit
// one, so that it takes a byte a pixel once read.
//
// A page's text is laid out for the fonts it names, or for their metric twins (Liberation, in
// Debian's fonts-liberation), which take the same room letter for letter. Drawn with any other
// font its lines would no longer fit as laid out, so a page whose fonts this system lacks is not
// drawn: the build stops and names the font.
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>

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

// The first family of every font-family attribute in the SVG file at path.
QSet<QString> fontsOf(const QString &path) {
    QSet<QString> families;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return families;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString value = xml.attributes().value(QLatin1String("font-family")).toString();
        QString first = value.section(QLatin1Char(','), 0, 0).trimmed();
        first.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
        if (!first.isEmpty())
            families.insert(first);
    }
    return families;
}

// Whether this system draws family with that font or with its metric twin; if not, says which
// font it would draw instead.
bool hasFont(const QString &family, QString *drawnWith) {
    static const QHash<QString, QString> twins = {
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
    };
    *drawnWith = QFontInfo(QFont(family)).family();
    return *drawnWith == family || *drawnWith == twins.value(family);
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
    for (const QString &family : fontsOf(QString::fromLocal8Bit(argv[1]))) {
        QString drawnWith;
        if (!hasFont(family, &drawnWith)) {
            std::fprintf(stderr,
                         "svgtopng: %s is written in %s, which this system would draw with %s; "
                         "install %s or its metric twin (Debian: fonts-liberation)\n",
                         argv[1], qPrintable(family), qPrintable(drawnWith), qPrintable(family));
            return 1;
        }
    }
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
