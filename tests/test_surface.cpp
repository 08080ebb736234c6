#include "surface/palette.h"
#include "surface/surfacewidget.h"

#include <QExposeEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

#include <limits>

namespace {

int countColour(const QImage &image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

// A 300 x 200 pixel surface scaled 150 x 100 units: one unit is two pixels.
struct Canvas {
    explicit Canvas(SurfaceWidget::Memory memory = SurfaceWidget::Memory::Retained)
        : surface(memory) {
        surface.resize(300, 200);
        surface.setScaleWidth(150);
        surface.setScaleHeight(100);
    }
    QRgb background() { return surface.image().pixel(0, 0); }
    SurfaceWidget surface;
};

} // namespace

class SurfaceTest : public QObject {
    Q_OBJECT

private slots:
    void paletteIsTheStandardSixteen() {
        const QRgb expected[16] = {
            qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
            qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
            qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255)};
        for (int i = 0; i < 16; ++i)
            QCOMPARE(paletteColour(i), expected[i]);
        // Indices past the palette wrap round instead of failing.
        QCOMPARE(paletteColour(16), expected[0]);
        QCOMPARE(paletteColour(31), expected[15]);
        QCOMPARE(paletteColour(-1), expected[15]);
        QCOMPARE(paletteColour(32767 + 2), expected[1]);
    }

    void userScaleMapsToPixels() {
        Canvas c;
        c.surface.point(10, 20, 12); // one unit is two pixels
        const QImage &image = c.surface.image();
        QCOMPARE(image.pixel(20, 40), paletteColour(12));
        QCOMPARE(countColour(image, paletteColour(12)), 1);
        QCOMPARE(c.surface.scaleWidth(), 150.0f);
        QCOMPARE(c.surface.scaleHeight(), 100.0f);
    }

    void centimetresFollowTheClientArea() {
        Canvas c;
        c.surface.selectUnit(Surface::Unit::Centimetre);
        QCOMPARE(c.surface.scaleWidth(), static_cast<float>(300 * 2.54 / 96));
        QCOMPARE(c.surface.scaleHeight(), static_cast<float>(200 * 2.54 / 96));
        c.surface.setScaleWidth(150);
        QCOMPARE(c.surface.scaleWidth(), 150.0f);
    }

    void dotIsThePenWidthAcross() {
        Canvas c;
        c.surface.setPenWidth(3);
        c.surface.setPenStyle(Surface::PenStyle::Dotted); // does not apply to points
        c.surface.point(50, 50, 2);
        const QImage &image = c.surface.image();
        QCOMPARE(countColour(image, paletteColour(2)), 9);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                QCOMPARE(image.pixel(100 + dx, 100 + dy), paletteColour(2));
        // A dot on the edge is cut, not wrapped or dropped.
        c.surface.point(0, 0, 3);
        QCOMPARE(countColour(c.surface.image(), paletteColour(3)), 4);
    }

    void dottedShowsOnlyAtWidthOne() {
        Canvas c;
        c.surface.setPenStyle(Surface::PenStyle::Dotted);
        c.surface.setPenWidth(1);
        c.surface.line(10, 10, 110, 10, 4); // 200 pixels along row 20
        const QImage &thin = c.surface.image();
        int on = 0;
        for (int x = 20; x < 220; ++x)
            on += thin.pixel(x, 20) == paletteColour(4);
        QVERIFY2(on > 40 && on < 120, qPrintable(QString::number(on)));

        c.surface.setPenWidth(2);
        c.surface.line(10, 50, 110, 50, 4);
        const QImage &wide = c.surface.image();
        for (int x = 20; x < 220; ++x)
            QCOMPARE(wide.pixel(x, 100), paletteColour(4));
        QCOMPARE(c.surface.penStyle(), Surface::PenStyle::Dotted); // the style stays set
    }

    void lineWithoutColourUsesTheForeground() {
        Canvas c;
        c.surface.line(0, 10, 150, 10);
        const QRgb fg = c.surface.palette().color(QPalette::ButtonText).rgb();
        QCOMPARE(c.surface.image().pixel(150, 20), fg);
    }

    void clearKeepsScaleAndPen() {
        Canvas c;
        const QRgb bg = c.background();
        c.surface.setPenWidth(3);
        c.surface.setPenStyle(Surface::PenStyle::Dotted);
        c.surface.point(50, 50, 9);
        c.surface.line(0, 0, 150, 100, 9);
        c.surface.clear();
        QCOMPARE(countColour(c.surface.image(), bg), 300 * 200);
        QCOMPARE(c.surface.scaleWidth(), 150.0f);
        QCOMPARE(c.surface.scaleHeight(), 100.0f);
        QCOMPARE(c.surface.penWidth(), 3);
        QCOMPARE(c.surface.penStyle(), Surface::PenStyle::Dotted);
    }

    void retainedSurvivesRepaintsAndTheOtherDoesNot() {
        Canvas kept(SurfaceWidget::Memory::Retained);
        Canvas lost(SurfaceWidget::Memory::NotRetained);
        for (Canvas *c : {&kept, &lost}) {
            c->surface.point(10, 10, 12);
            c->surface.point(100, 80, 12);
            c->surface.windowSystemRepaint(QRegion(0, 0, 100, 100)); // uncovers the first dot
        }
        QCOMPARE(countColour(kept.surface.image(), paletteColour(12)), 2);
        QCOMPARE(countColour(lost.surface.image(), paletteColour(12)), 1);
        QCOMPARE(lost.surface.image().pixel(200, 160), paletteColour(12));

        for (Canvas *c : {&kept, &lost})
            c->surface.resize(320, 220);
        QCOMPARE(countColour(kept.surface.image(), paletteColour(12)), 2);
        QCOMPARE(countColour(lost.surface.image(), paletteColour(12)), 0);

        // What a smaller window cut off does not come back when it grows again.
        kept.surface.resize(210, 150); // cuts through the tile that holds the second dot
        QCOMPARE(countColour(kept.surface.image(), paletteColour(12)), 1);
        kept.surface.resize(320, 220);
        QCOMPARE(countColour(kept.surface.image(), paletteColour(12)), 1);
        QCOMPARE(kept.surface.image().pixel(20, 20), paletteColour(12));
    }

    // On a surface that is not retained, the first expose of a part of its window (a window that
    // came up partly under another and was raised after its screen drew) keeps what is there;
    // the next expose of that part is a repaint asked for by the window system and wipes it.
    void exposedAgainWipesShownForTheFirstTimeKeeps() {
        QWidget window;
        window.resize(300, 200);
        SurfaceWidget *surface = SurfaceWidget::fill(&window, SurfaceWidget::Memory::NotRetained);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        surface->setScaleWidth(150);
        surface->setScaleHeight(100);
        surface->point(10, 10, 12);  // pixel (20, 20)
        surface->point(100, 80, 12); // pixel (200, 160)
        auto expose = [&](const QRect &r) {
            QExposeEvent event{QRegion(r)};
            QCoreApplication::sendEvent(window.windowHandle(), &event);
        };
        expose(QRect(0, 0, 100, 100));
        QCOMPARE(countColour(surface->image(), paletteColour(12)), 2);
        expose(QRect(0, 0, 100, 100));
        QCOMPARE(countColour(surface->image(), paletteColour(12)), 1);
        QCOMPARE(surface->image().pixel(200, 160), paletteColour(12));
    }

    // Coordinates that are not finite in single precision never draw, nor do they crash or leave
    // a stray line; finite but enormous ones are clipped to what shows.
    void unusableCoordinatesDrawNothing() {
        Canvas c;
        const QRgb bg = c.background();
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        c.surface.point(inf, 10, 1);
        c.surface.point(10, nan, 1);
        c.surface.line(0, 0, inf, 10, 1);
        c.surface.line(nan, 0, 10, 10, 1);
        c.surface.line(-inf, -inf, inf, inf, 1);
        c.surface.point(3e38f, 3e38f, 1);
        QCOMPARE(countColour(c.surface.image(), bg), 300 * 200);

        c.surface.line(-3e38f, 50, 3e38f, 50, 1); // the whole row 100
        const QImage &image = c.surface.image();
        QCOMPARE(countColour(image, paletteColour(1)), 300);
        for (int x = 0; x < 300; ++x)
            QCOMPARE(image.pixel(x, 100), paletteColour(1));
    }

    // The surface writes dots and one-pixel lines straight into its pixels; the picture is the
    // one QPainter makes of the same operations, pixel for pixel.
    void directPixelsMatchThePainter() {
        const int W = 150, H = 110;
        const double kx = W / 75.0, ky = H / 55.0;
        SurfaceWidget surface(SurfaceWidget::Memory::Retained);
        surface.resize(W, H);
        surface.setScaleWidth(75);
        surface.setScaleHeight(55);
        const QRgb bg = surface.image().pixel(0, 0);
        QImage reference(W, H, QImage::Format_RGB32);
        reference.fill(bg);
        QPainter painter(&reference);
        auto pixel = [](double v) { return static_cast<int>(std::floor(v)); };

        QRandomGenerator random(12345);
        for (int k = 0; k < 3000; ++k) {
            const int width = 1 + random.bounded(3);
            const bool dotted = random.bounded(2) == 1;
            const int colour = random.bounded(16);
            const float x1 = static_cast<float>((random.bounded(275.0) - 100) / 2);
            const float y1 = static_cast<float>((random.bounded(255.0) - 100) / 2);
            const float x2 = static_cast<float>((random.bounded(275.0) - 100) / 2);
            const float y2 = static_cast<float>((random.bounded(255.0) - 100) / 2);
            surface.setPenWidth(width);
            surface.setPenStyle(dotted ? Surface::PenStyle::Dotted : Surface::PenStyle::Solid);
            const QColor c = QColor::fromRgb(paletteColour(colour));
            if (k % 3 != 0) {
                surface.point(x1, y1, colour);
                const int left = pixel(x1 * kx) - (width - 1) / 2;
                const int top = pixel(y1 * ky) - (width - 1) / 2;
                painter.fillRect(QRect(left, top, width, width), c);
            } else {
                surface.line(x1, y1, x2, y2, colour);
                painter.setPen(QPen(c, width, dotted && width == 1 ? Qt::DotLine : Qt::SolidLine,
                                    Qt::SquareCap, Qt::MiterJoin));
                painter.drawLine(QPoint(pixel(x1 * kx), pixel(y1 * ky)),
                                 QPoint(pixel(x2 * kx), pixel(y2 * ky)));
            }
        }
        painter.end();
        const QImage &drawn = surface.image();
        int differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                differ += drawn.pixel(x, y) != reference.pixel(x, y);
        QCOMPARE(differ, 0);
        QVERIFY(countColour(drawn, bg) < W * H / 2); // plenty was drawn

        // What the widget paints is the same picture.
        const QImage shown = surface.grab().toImage();
        QCOMPARE(shown.size(), reference.size());
        differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                differ += shown.pixel(x, y) != reference.pixel(x, y);
        QCOMPARE(differ, 0);
    }

    void singlePrecisionRounding() {
        QCOMPARE(toSingle(1e300), std::numeric_limits<float>::infinity());
        QCOMPARE(toSingle(-1e300), -std::numeric_limits<float>::infinity());
        QCOMPARE(toSingle(93183.6796875), 93183.6796875f);
        QCOMPARE(toSingle(0.1), 0.1f);
        QVERIFY(std::isnan(toSingle(std::numeric_limits<double>::quiet_NaN())));
    }
};

QTEST_MAIN(SurfaceTest)
#include "test_surface.moc"
