// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11exposes.h"
#include "support.h"
#include "surface/palette.h"
#include "surface/rastersurface.h"
#include "surface/surfacewidget.h"

#include <QExposeEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <limits>

namespace {

constexpr QRgb kBack = 0xffd4d0c8;
constexpr QRgb kFore = 0xff101010;

// A 300 x 200 pixel surface scaled 150 x 100 units, with no window: one unit is two pixels.
struct Canvas {
    explicit Canvas(RasterSurface::Memory memory = RasterSurface::Memory::Retained)
        : surface(memory, kBack, kFore) {
        surface.setSize(QSize(300, 200));
        surface.setScaleWidth(150);
        surface.setScaleHeight(100);
    }
    QRgb background() { return surface.image().pixel(0, 0); }
    RasterSurface surface;
};

// A window filled by a surface that is not retained, scaled as the canvas, with two red dots at
// pixels (20, 20) and (200, 160).
struct CalibrationWindow {
    CalibrationWindow() {
        window.resize(300, 200);
        surface = SurfaceWidget::fill(&window, SurfaceWidget::Memory::NotRetained);
        window.show();
    }
    void drawDots() {
        surface->raster().setScaleWidth(150);
        surface->raster().setScaleHeight(100);
        surface->raster().point(10, 10, 12);
        surface->raster().point(100, 80, 12);
    }
    int red() const { return countColour(surface->image(), paletteColour(12)); }
    QWidget window;
    SurfaceWidget *surface = nullptr;
};

// The box and the count of the pixels of one colour.
struct Blot {
    QRect box;
    int count = 0;
};
Blot blotOf(const QImage &image, QRgb colour) {
    Blot b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) {
                b.box |= QRect(x, y, 1, 1);
                ++b.count;
            }
    return b;
}

// The lengths of the runs of pixels of one colour and of the others along a row or a column that
// crosses a dotted line, between its first and last dot, which the ends of the line may cut.
struct Runs {
    QList<int> on, off;
};
Runs runsAlong(const QImage &image, QRgb colour, int fixed, bool row) {
    const int n = row ? image.width() : image.height();
    QList<std::pair<bool, int>> runs;
    for (int k = 0; k < n; ++k) {
        const bool on = (row ? image.pixel(k, fixed) : image.pixel(fixed, k)) == colour;
        if (runs.isEmpty() || runs.last().first != on)
            runs.append({on, 0});
        ++runs.last().second;
    }
    Runs r;
    for (qsizetype k = 2; k + 2 < runs.size(); ++k)
        (runs[k].first ? r.on : r.off).append(runs[k].second);
    return r;
}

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
        QCOMPARE(c.surface.image().pixel(150, 20), kFore);
        QCOMPARE(c.background(), kBack);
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

    // A retained picture keeps everything drawn on it whatever the client area's size later;
    // one that is not retained starts blank at each resize.
    void retainedKeepsEveryPixelThroughResizes() {
        Canvas kept(RasterSurface::Memory::Retained);
        Canvas lost(RasterSurface::Memory::NotRetained);
        for (Canvas *c : {&kept, &lost}) {
            c->surface.point(10, 10, 12);
            c->surface.setPenWidth(2);
            c->surface.line(0, 0, 150, 100, 3); // corner to corner
            c->surface.point(140, 95, 12);      // pixel (280, 190)
        }
        const QImage before = kept.surface.image();
        kept.surface.setSize(QSize(100, 60)); // hides most of it
        QCOMPARE(kept.surface.image().size(), QSize(100, 60));
        kept.surface.setSize(QSize(400, 300));
        QCOMPARE(kept.surface.image().copy(0, 0, 300, 200), before);
        QCOMPARE(kept.surface.image().pixel(280, 190), paletteColour(12));
        QCOMPARE(countColour(kept.surface.image(), kBack),
                 400 * 300 - countColour(before, paletteColour(12)) -
                     countColour(before, paletteColour(3)));
        // The user scale keeps its values and now spans the new client area.
        QCOMPARE(kept.surface.scaleWidth(), 150.0f);
        kept.surface.point(75, 50, 9);
        QCOMPARE(kept.surface.image().pixel(200, 150), paletteColour(9));

        lost.surface.setSize(QSize(320, 220));
        QCOMPARE(countColour(lost.surface.image(), kBack), 320 * 220);
    }

    // An expose after the activation wipes what showed and was covered again; what was hidden
    // when the activation began is wiped then, before the screen draws, and keeps the activation's
    // picture when it comes into view.
    void notRetainedWipesOnlyWhatTheWindowSystemLost() {
        CalibrationWindow c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        const QRect hidden(0, 0, 100, 100); // lay under another window: holds the first dot
        c.drawDots();
        c.surface->activationBegins(QRegion(0, 0, 300, 200) - hidden);
        QCOMPARE(c.red(), 1);                   // the hidden dot went before the screen draws
        c.drawDots();                           // the activation draws both again
        c.surface->windowSystemExposed(hidden); // the window comes to the front
        QCOMPARE(c.red(), 2);
        c.surface->windowSystemExposed(QRegion(150, 100, 150, 100)); // covered and bare again
        QCOMPARE(c.red(), 1);
        c.surface->windowSystemExposed(hidden); // now that part too
        QCOMPARE(c.red(), 0);

        // Exposes made before the activation began were settled before it drew.
        c.drawDots();
        c.surface->activationBegins(QRegion(0, 0, 300, 200));
        c.drawDots();
        c.surface->windowSystemExposed(QRegion(0, 0, 300, 200), true);
        QCOMPARE(c.red(), 2);
    }

    void retainedNeverWipes() {
        QWidget window;
        window.resize(300, 200);
        SurfaceWidget *surface = SurfaceWidget::fill(&window, SurfaceWidget::Memory::Retained);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        surface->raster().point(10, 10, 12);
        surface->activationBegins(QRegion(0, 0, 10, 10));
        surface->windowSystemExposed(QRegion(0, 0, 300, 200));
        surface->windowSystemExposed(QRegion(0, 0, 300, 200));
        QCOMPARE(countColour(surface->image(), paletteColour(12)), 1);
    }

    // Where exposes come as Qt's events (the offscreen platform here), the same rule holds.
    void qtExposeEventsFollowTheRule() {
        CalibrationWindow c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        c.surface->activationBegins();
        c.drawDots();
        QExposeEvent event{QRegion(0, 0, 100, 100)};
        QCoreApplication::sendEvent(c.window.windowHandle(), &event);
        QCOMPARE(c.red(), 1);
        QCOMPARE(c.surface->image().pixel(200, 160), paletteColour(12));
    }

    // A number made just before a mark comes before it, also across the wrap of 16 bits.
    void exposeOrder() {
        QVERIFY(madeBefore(9, 10));
        QVERIFY(!madeBefore(10, 10));
        QVERIFY(!madeBefore(11, 10));
        QVERIFY(madeBefore(65535, 2));
        QVERIFY(!madeBefore(3, 65534));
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
        SurfaceWidget widget(SurfaceWidget::Memory::Retained);
        widget.resize(W, H);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        RasterSurface &surface = widget.raster();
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
        const QImage shown = widget.grab().toImage();
        QCOMPARE(shown.size(), reference.size());
        differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                differ += shown.pixel(x, y) != reference.pixel(x, y);
        QCOMPARE(differ, 0);
    }

    // A line traced inside windows (bands of rows, or a narrower picture) gives, window by
    // window, exactly the pixels of the whole line that fall in it, in the same order: solid and
    // dotted, one to three pixels across, dashes shorter than a pixel, ends far outside.
    void windowedLinesAreCutsOfTheWhole_data() {
        QTest::addColumn<QList<double>>("dashes");
        QTest::addColumn<int>("across");
        QTest::newRow("solid") << QList<double>{} << 1;
        QTest::newRow("dotted") << QList<double>{1, 2} << 1;
        QTest::newRow("dotted, 2 across") << QList<double>{2, 4} << 2;
        QTest::newRow("dotted, 3 across") << QList<double>{3, 6} << 3;
        QTest::newRow("dash dot") << QList<double>{4, 2, 1, 2} << 1;
        QTest::newRow("dashes under a pixel") << QList<double>{0.4, 1.7, 0.3} << 1;
        QTest::newRow("solid, 3 across") << QList<double>{} << 3;
    }
    void windowedLinesAreCutsOfTheWhole() {
        QFETCH(QList<double>, dashes);
        QFETCH(int, across);
        const int W = 97, H = 83;
        LineRasterizer line(std::vector<double>(dashes.begin(), dashes.end()), across);
        std::vector<uchar> none(static_cast<std::size_t>(W * H));
        line.setTarget(none.data(), W, W, H);
        QRandomGenerator random(99);
        using Pixels = QList<QPoint>;
        int traced = 0;
        for (int k = 0; k < 2000; ++k) {
            const int span = k % 10 == 0 ? 2000 : 140; // a tenth from far outside
            const auto coordinate = [&] { return random.bounded(span) - span / 2 + 45; };
            const int x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
            Pixels whole;
            line.trace(x1, y1, x2, y2, [&](int x, int y) { whole << QPoint(x, y); });
            traced += static_cast<int>(whole.size());
            // Bands of rows, one to twenty rows high, and a window cut on all four sides.
            int top = 0;
            Pixels banded;
            while (top < H) {
                const int bottom = std::min(H, top + 1 + random.bounded(20));
                line.trace(x1, y1, x2, y2, LineRasterizer::Window{0, top, W, bottom},
                           [&](int x, int y) {
                               QVERIFY(y >= top && y < bottom);
                               banded << QPoint(x, y);
                           });
                top = bottom;
            }
            Pixels byRows = whole;
            const auto rowOrder = [](const QPoint &a, const QPoint &b) { return a.y() < b.y(); };
            std::stable_sort(byRows.begin(), byRows.end(), rowOrder);
            std::stable_sort(banded.begin(), banded.end(), rowOrder);
            QCOMPARE(banded, byRows);

            const LineRasterizer::Window cut{11, 7, 60, 50};
            Pixels inside, expected;
            line.trace(x1, y1, x2, y2, cut, [&](int x, int y) { inside << QPoint(x, y); });
            for (const QPoint &p : whole)
                if (p.x() >= cut.left && p.x() < cut.right && p.y() >= cut.top &&
                    p.y() < cut.bottom)
                    expected << p;
            QCOMPARE(inside, expected);
        }
        QVERIFY(traced > 20000);
    }

    // The picture has the client area's device pixels, rounded as Qt rounds a window's backing
    // store (measured at these sizes), and the user scale spans them.
    void pictureHasTheDevicePixels_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("logical");
        QTest::addColumn<QSize>("device");
        QTest::newRow("100 %") << 1.0 << QSize(301, 201) << QSize(301, 201);
        QTest::newRow("125 %") << 1.25 << QSize(301, 201) << QSize(376, 251);
        QTest::newRow("125 %, a quarter up") << 1.25 << QSize(53, 51) << QSize(66, 64);
        QTest::newRow("150 %, halves up") << 1.5 << QSize(301, 201) << QSize(452, 302);
        QTest::newRow("175 %") << 1.75 << QSize(777, 571) << QSize(1360, 999);
        QTest::newRow("200 %") << 2.0 << QSize(301, 201) << QSize(602, 402);
    }
    void pictureHasTheDevicePixels() {
        QFETCH(double, ratio);
        QFETCH(QSize, logical);
        QFETCH(QSize, device);
        for (auto memory : {RasterSurface::Memory::Retained, RasterSurface::Memory::NotRetained}) {
            RasterSurface s(memory, kBack, kFore);
            s.setDevicePixelRatio(ratio);
            s.setSize(logical);
            QCOMPARE(s.size(), logical);
            QCOMPARE(s.deviceSize(), device);
            QCOMPARE(s.image().size(), device);
            QCOMPARE(s.image().devicePixelRatio(), ratio);
            // Twips and centimetres still count logical pixels.
            QCOMPARE(s.scaleWidth(), static_cast<float>(logical.width() * 15));
            s.setScaleWidth(150);
            s.setScaleHeight(100);
            s.line(0, 50, 150, 50, 9); // every column of the device's pixels
            const QImage image = s.image();
            QCOMPARE(blotOf(image, paletteColour(9)).box.width(), device.width());
            s.setPenWidth(3);
            s.point(75, 50, 12);
            QVERIFY(blotOf(s.image(), paletteColour(12))
                        .box.contains(device.width() / 2, device.height() / 2));
        }
    }

    // A pen n pixels wide is round(n × ratio) device pixels across, for every dot wherever it
    // falls and for lines; a dotted line's dots and gaps are the same rounding times their length
    // at 100 %, along rows, columns and slants.
    void pensKeepTheirSizeOnScreen_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QList<int>>("across"); // pen widths 1, 2, 3
        QTest::newRow("100 %") << 1.0 << QList<int>{1, 2, 3};
        QTest::newRow("125 %") << 1.25 << QList<int>{1, 3, 4};
        QTest::newRow("150 %") << 1.5 << QList<int>{2, 3, 5};
        QTest::newRow("175 %") << 1.75 << QList<int>{2, 4, 5};
        QTest::newRow("200 %") << 2.0 << QList<int>{2, 4, 6};
    }
    void pensKeepTheirSizeOnScreen() {
        QFETCH(double, ratio);
        QFETCH(QList<int>, across);
        RasterSurface s(RasterSurface::Memory::Retained, kBack, kFore);
        s.setDevicePixelRatio(ratio);
        s.setSize(QSize(300, 200));
        s.setScaleWidth(150);
        s.setScaleHeight(100);
        const QRgb c = paletteColour(4);
        QRandomGenerator random(7);
        for (int w = 1; w <= 3; ++w) {
            const int d = across[w - 1];
            s.setPenWidth(w);
            for (int k = 0; k < 40; ++k) {
                s.clear();
                s.point(static_cast<float>(10 + random.bounded(130.0)),
                        static_cast<float>(10 + random.bounded(80.0)), 4);
                const Blot dot = blotOf(s.image(), c);
                QCOMPARE(dot.box.size(), QSize(d, d));
                QCOMPARE(dot.count, d * d);
            }
            // A solid line across, and one down, are d pixels thick.
            s.setPenStyle(Surface::PenStyle::Solid);
            s.clear();
            s.line(10, 40.3f, 140, 40.3f, 4);
            s.line(70.6f, 55, 70.6f, 95, 4);
            const QImage lines = s.image();
            QCOMPARE(blotOf(lines.copy(lines.width() / 4, 0, 1, lines.height() / 2), c).count, d);
            QCOMPARE(blotOf(lines.copy(0, lines.height() * 3 / 4, lines.width(), 1), c).count, d);
        }

        // Dotted at pen width 1: dots d long and d thick, gaps 2d, along a row and a column.
        const int d = across[0];
        s.setPenWidth(1);
        s.setPenStyle(Surface::PenStyle::Dotted);
        s.clear();
        s.line(10, 40.3f, 140, 40.3f, 4);
        s.line(70.6f, 55, 70.6f, 95, 4);
        const QImage dotted = s.image();
        const QImage upper = dotted.copy(0, 0, dotted.width(), dotted.height() / 2);
        const QImage lower = dotted.copy(0, dotted.height() / 2, dotted.width(), dotted.height());
        const Blot across1 = blotOf(upper, c);
        QCOMPARE(across1.box.height(), d);
        const Runs row = runsAlong(upper, c, across1.box.top() + d - 1, true);
        const Blot down = blotOf(lower, c);
        QCOMPARE(down.box.width(), d);
        const Runs column = runsAlong(lower, c, down.box.left(), false);
        for (const Runs &r : {row, column}) {
            QVERIFY(r.on.size() > 15);
            QCOMPARE(r.on, QList<int>(r.on.size(), d));
            QCOMPARE(r.off, QList<int>(r.off.size(), 2 * d));
        }

        // A slant, solid: each column holds one run of d pixels, and from column to column the
        // run moves by one device pixel at most, never by the blocks of a picture enlarged.
        s.setPenStyle(Surface::PenStyle::Solid);
        s.clear();
        s.line(10, 10, 140, 67, 4);
        const QImage slant = s.image();
        int lastTop = -1, steps = 0;
        const QRect box = blotOf(slant, c).box;
        for (int x = box.left() + d; x <= box.right() - d; ++x) {
            const Blot col = blotOf(slant.copy(x, 0, 1, slant.height()), c);
            QCOMPARE(col.count, d);
            QCOMPARE(col.box.height(), d);
            if (lastTop >= 0) {
                QVERIFY(col.box.top() - lastTop == 0 || col.box.top() - lastTop == 1);
                steps += col.box.top() - lastTop;
            }
            lastTop = col.box.top();
        }
        QVERIFY(steps > box.height() / 2);
    }

    // A retained picture whose ratio changes keeps what it held, at the new size on screen, and
    // goes on at the new ratio; one that is not retained starts blank. A wipe, in logical pixels,
    // takes the device pixels under it.
    void ratioChangeKeepsTheRetainedPicture() {
        Canvas kept(RasterSurface::Memory::Retained);
        Canvas lost(RasterSurface::Memory::NotRetained);
        for (Canvas *c : {&kept, &lost}) {
            c->surface.setPenWidth(3);
            c->surface.point(50, 50, 2); // pixels 99 to 101
            c->surface.setDevicePixelRatio(2);
            QCOMPARE(c->surface.image().size(), QSize(600, 400));
            c->surface.point(100, 50, 3); // pixels 398 to 403
        }
        const QImage image = kept.surface.image();
        QCOMPARE(blotOf(image, paletteColour(2)).box, QRect(198, 198, 6, 6));
        QCOMPARE(blotOf(image, paletteColour(3)).box, QRect(398, 198, 6, 6));
        QCOMPARE(countColour(lost.surface.image(), paletteColour(2)), 0);
        QCOMPARE(countColour(lost.surface.image(), paletteColour(3)), 36);

        kept.surface.wipe(QRegion(200, 100, 1, 1)); // device pixels 400, 401 by 200, 201
        QCOMPARE(countColour(kept.surface.image(), paletteColour(3)), 32);
        QCOMPARE(kept.surface.toDevice(QRect(1, 1, 2, 2)), QRect(2, 2, 4, 4));
        kept.surface.setDevicePixelRatio(1.25);
        QCOMPARE(kept.surface.toDevice(QRect(1, 1, 2, 2)), QRect(QPoint(1, 1), QPoint(3, 3)));

        // Back at 100 %, the drawing is where it was drawn at 100 %.
        kept.surface.setDevicePixelRatio(1);
        QCOMPARE(kept.surface.image().size(), QSize(300, 200));
        QCOMPARE(blotOf(kept.surface.image(), paletteColour(2)).box, QRect(99, 99, 3, 3));

        // While held (a long run draws from a copy of the geometry), a new ratio waits.
        kept.surface.holdRatio();
        kept.surface.setDevicePixelRatio(2);
        QCOMPARE(kept.surface.devicePixelRatio(), 1.0);
        QCOMPARE(kept.surface.image().size(), QSize(300, 200));
        kept.surface.releaseRatio();
        QCOMPARE(kept.surface.devicePixelRatio(), 2.0);
        QCOMPARE(kept.surface.image().size(), QSize(600, 400));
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
