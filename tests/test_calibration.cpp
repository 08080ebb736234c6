// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell.h"
#include "screens/form1.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "support.h"
#include "surface/palette.h"
#include "surface/surfacewidget.h"
#include "walk.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <memory>

using Op = RecordingSurface::Op;

// Checks the screen on which the user stretches a figure until it is round, from its drawing
// arithmetic to the button that leads on. Tests of the arithmetic hand a RecordingSurface to
// Form2's drawing methods and compare the logged operations, while the others count real pixels or
// drive the window's controls. The height-to-width ratio in shell->lesson().Incr ties it together:
// activation sets it, the scroll bar changes it, the scale height and the text field follow it,
// and the OK button tests it. Drawing reads P1, CX and CY from the form, so a test that calls
// TRACCIA directly must set them first.
class CalibrationTest : public QObject, public ShellFixture {
    Q_OBJECT

    Form2 &openForm2() { return walkToCalibration(*shell); }

private slots:
    // Qt Test runs this before each test function and each data row, so a ratio or scroll position
    // changed by one test can't reach the next.
    void init() { makeShell(); }
    void cleanup() { dropShell(); }

    // Called without opening the window: COORDINATE needs only P1 and the ratio, and derives the
    // scale and the centre itself.
    void coordinateSetsTheScaleAndDrawsAxesAndFigure() {
        Form2 &form2 = shell->form2();
        RecordingSurface surface;
        form2.P1 = 3.1415927f / 180.0f;
        shell->lesson().Incr = 0.51;
        form2.COORDINATE(surface);

        QCOMPARE(surface.scaleWidth(), 146367.359375f);
        // The product is formed in double and narrowed once; a float multiplication could differ
        // in the last bit and fail the comparison.
        QCOMPARE(surface.scaleHeight(), static_cast<float>(0.51 * 146367.359375));
        // The centre lies 20000 units right of the middle: 146367.359375 / 2 + 20000 =
        // 93183.6796875. Vertically it is exactly in the middle.
        QCOMPARE(form2.CX, 93183.6796875f);
        QCOMPARE(form2.CY, surface.scaleHeight() / 2);

        const auto lines = surface.of(Op::Line);
        QCOMPARE(lines.size(), size_t(2));
        const float h = surface.scaleHeight();
        QCOMPARE(lines[0].x1, form2.CX);
        QCOMPARE(lines[0].y1, 0.0f);
        QCOMPARE(lines[0].x2, form2.CX);
        QCOMPARE(lines[0].y2, h);
        QCOMPARE(lines[1].x1, 0.0f);
        QCOMPARE(lines[1].y1, form2.CY);
        QCOMPARE(lines[1].x2, 146367.359375f);
        QCOMPARE(lines[1].y2, form2.CY);
        // An empty colour means that the axes name none of their own, unlike the figure's points,
        // which carry palette index 4.
        QVERIFY(!lines[0].colour && !lines[1].colour);
        QCOMPARE(lines[0].penWidth, 1);
        QCOMPARE(lines[0].penStyle, Surface::PenStyle::Solid);
        QCOMPARE(surface.of(Op::Point).size(), size_t(3600));
    }

    // On a screen scaled to 125, 150 or 200 %, the figure that looked round at 100 % looks round
    // and keeps its size: in device pixels its box is the one at 100 % times the ratio, to a
    // pixel or two of rounding, and its ring keeps its thickness on screen.
    void figureKeepsItsShapeAndSizeOnScreen() {
        Form2 &form2 = shell->form2();
        auto figure = [&](double ratio) {
            RasterSurface surface(RasterSurface::Memory::NotRetained, qRgb(212, 208, 200),
                                  qRgb(0, 0, 0));
            surface.setDevicePixelRatio(ratio);
            surface.setSize(QSize(640, 440));
            form2.activate(surface);
            const QImage image = surface.image();
            // A default QRect is null, and uniting it with a pixel gives that pixel, so the box
            // needs no special first case.
            QRect box;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == paletteColour(4))
                        box |= QRect(x, y, 1, 1);
            // The ring's thickness where it crosses the horizontal axis's column at its top.
            int ring = 0;
            for (int y = box.top(); image.pixel(box.center().x(), y) == paletteColour(4); ++y)
                ++ring;
            // The box becomes a QRectF so that scaling by 1.25 or 1.5 keeps fractions instead of
            // rounding the expected edges.
            return std::pair(QRectF(box), ring);
        };
        const auto [at100, ring100] = figure(1);
        for (double ratio : {1.25, 1.5, 2.0}) {
            const auto [box, ring] = figure(ratio);
            const QRectF expected(at100.topLeft() * ratio, at100.size() * ratio);
            for (double d : {box.left() - expected.left(), box.top() - expected.top(),
                             box.width() - expected.width(), box.height() - expected.height()})
                QVERIFY2(std::fabs(d) <= 2,
                         qPrintable(QStringLiteral("at %1: %2 px off").arg(ratio).arg(d)));
            // The tolerance is one logical pixel: at ratio 2 a ring of 3 pixels at 100 % may
            // measure 4 to 8.
            QVERIFY(std::fabs(ring - ring100 * ratio) <= ratio);
        }
    }

    // 3600 points clockwise on screen from the right of the centre; the angle grows by repeated
    // addition of 0.1, so the sum passes 360 just before the 3601st point.
    void tracciaPointSet() {
        Form2 &form2 = shell->form2();
        RecordingSurface surface;
        form2.P1 = 3.1415927f / 180.0f;
        // These stand in for COORDINATE, which is not called here; 37323.68 is about half of 0.51
        // × 146367.36.
        form2.CX = 93183.6796875f;
        form2.CY = 37323.68f;
        form2.TRACCIA(surface);
        const auto points = surface.of(Op::Point);
        QCOMPARE(points.size(), size_t(3600));
        for (const Op &p : points) {
            QCOMPARE(p.colour.value(), 4);
            QCOMPARE(p.penWidth, 1);
        }
        const double r = 36367.36328125;
        QCOMPARE(points[0].x1, static_cast<float>(93183.6796875 + r));
        QCOMPARE(points[0].y1, 37323.68f);
        // A quarter turn later the point lies below the centre (y grows downwards).
        double angle = 0;
        // The angle is summed just as the drawing sums it: 900 * 0.1 in one multiplication may
        // differ in the last bits, and the comparisons are of exact results.
        for (int k = 0; k < 900; ++k)
            angle += 0.1;
        const double p1 = 3.1415927f / 180.0f;
        QCOMPARE(points[900].x1, static_cast<float>(93183.6796875 + std::cos(p1 * angle) * r));
        QCOMPARE(points[900].y1,
                 static_cast<float>(static_cast<double>(37323.68f) + std::sin(p1 * angle) * r));
        // At 90 degrees the sine is 1, so y is about 37323.68 + 36367.36 = 73691, past the bound
        // of 73323.68.
        QVERIFY(points[900].y1 > 37323.68f + 36000);
        // The last point is the 3600th, at about 359.9 degrees; none is drawn at 360.
        double last = 0;
        // The first point is at angle 0, so the 3600th comes after 3599 additions.
        for (int k = 0; k < 3599; ++k)
            last += 0.1;
        // YR still holds the last point's vertical offset after the loop, in double, before the
        // centre is added.
        QCOMPARE(form2.YR, std::sin(p1 * last) * r);
        QCOMPARE(points.back().y1, static_cast<float>(static_cast<double>(37323.68f) + form2.YR));
        // A tenth of a degree short of the full turn, the point is about 63 units above the
        // centre.
        QVERIFY(points.back().y1 < 37323.68f);
    }

    void activationResetsTheRatioAndDrawsTwice() {
        Form2 &form2 = openForm2();
        RecordingSurface surface;
        shell->lesson().Incr = 0.9;
        // Position 5 stands for 5 × 0.02 + 0.51 = 0.61, yet activation goes back to 0.51 and
        // leaves the bar alone, so the two may disagree until the next scroll.
        form2.ui()->HScroll1->setValue(5);
        form2.activate(surface);
        QCOMPARE(shell->lesson().Incr, 0.51);
        QCOMPARE(form2.P1, 3.1415927f / 180.0f);
        QCOMPARE(form2.ui()->Text1->text(), QStringLiteral("0,51"));
        QCOMPARE(form2.ui()->HScroll1->value(), 5);
        QCOMPARE(surface.of(Op::Clear).size(), size_t(0));
        // Two passes of 3600 points, with no clearing between them.
        QCOMPARE(surface.of(Op::Point).size(), size_t(7200));
    }

    // A larger ratio puts more units into the same pixel height, so the figure gets flatter and
    // fits inside the previous one's height; a smaller ratio makes it taller.
    void scrollClearsOnlyWhenTheFigureGrowsTaller() {
        Form2 &form2 = openForm2();
        RecordingSurface surface;
        form2.scrollChanged(2, surface);
        form2.scrollChanged(3, surface);
        QCOMPARE(surface.of(Op::Clear).size(), size_t(0));
        QCOMPARE(shell->lesson().Incr, 3 * 0.02 + 0.51);
        // Emptying the log makes front() the first operation of the next scroll: the clearing must
        // precede the drawing, or it would wipe the new figure.
        surface.ops.clear();
        form2.scrollChanged(2, surface);
        QCOMPARE(surface.ops.front().kind, Op::Clear);
        QCOMPARE(surface.of(Op::Clear).size(), size_t(1));
        QCOMPARE(form2.ui()->Text1->text(), QStringLiteral("0,55"));
    }

    // On the real surface: moving right leaves the taller figures, one step left wipes them.
    void scrollBarOnTheWindow() {
        Form2 &form2 = openForm2();
        SurfaceWidget &surface = *form2.ui()->surface;
        const QRgb red = paletteColour(4);
        auto redPixels = [&] { return countColour(surface.image(), red); };
        const int one = redPixels();
        QVERIFY(one > 500);
        form2.ui()->HScroll1->setValue(2);
        form2.ui()->HScroll1->setValue(3);
        const int three = redPixels();
        // Figures at 0.51, 0.55 and 0.57 now lie together on the surface, overlapping only in
        // part.
        QVERIFY(three > 2 * one);
        form2.ui()->HScroll1->setValue(2);
        QVERIFY(redPixels() < three / 2);
    }

    void okRefusesUntilTheRatioIsAbove053() {
        Form2 &form2 = openForm2();
        QTest::mouseClick(form2.ui()->Command1, Qt::LeftButton);
        settle();
        QCOMPARE(messages->texts, QStringList{QStringLiteral("Impostare la risoluzione SCHERMO")});
        // The form object exists from the start, but it has no window until the user gets that
        // far.
        QVERIFY(shell->form3().window() == nullptr);

        // The bar already stands at its minimum, 1, and setting an unchanged value signals
        // nothing; going to 2 and back makes the ratio 0.53.
        form2.ui()->HScroll1->setValue(2);
        form2.ui()->HScroll1->setValue(1); // 0.02 + 0.51 is the double nearest 0.53
        QCOMPARE(form2.ui()->Text1->text(), QStringLiteral("0,53"));
        QTest::mouseClick(form2.ui()->Command1, Qt::LeftButton);
        settle();
        // A second message shows that the limit itself is refused; the next step, 0.55, passes
        // without one.
        QCOMPARE(messages->texts.size(), 2);
        QVERIFY(shell->form3().window() == nullptr);

        form2.ui()->HScroll1->setValue(2);
        QTest::mouseClick(form2.ui()->Command1, Qt::LeftButton);
        settle();
        QCOMPARE(messages->texts.size(), 2);
        QVERIFY(shell->form3().window() != nullptr);
        QCOMPARE(shell->lastActiveScreen(), &shell->form3());
    }

    void ratioTextFollowsTheLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("text");
        const QLocale it(QLocale::Italian, QLocale::Italy);
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("it 0.51") << it << 0.51 << "0,51";
        // The ratios are written as the scroll bar's formula, so the text is checked on the very
        // doubles it produces, rounding errors included.
        QTest::newRow("it 0.55") << it << 2 * 0.02 + 0.51 << "0,55";
        QTest::newRow("it 1.11") << it << 30 * 0.02 + 0.51 << "1,11";
        QTest::newRow("en 0.55") << en << 2 * 0.02 + 0.51 << "0.55";
        QTest::newRow("en 0.53") << en << 1 * 0.02 + 0.51 << "0.53";
    }
    void ratioTextFollowsTheLocale() {
        QFETCH(QLocale, locale);
        QFETCH(double, ratio);
        QFETCH(QString, text);
        // ratioText receives no locale, so the process-wide default is the only way to choose the
        // decimal separator.
        QLocale::setDefault(locale);
        QCOMPARE(Form2::ratioText(ratio), text);
    }

    void layoutAsDesigned() {
        Form2 &form2 = openForm2();
        Form2Window *w = form2.ui();
        QCOMPARE(w->windowTitle(), QStringLiteral("Form2"));
        QCOMPARE(w->HScroll1->geometry(), QRect(32, 72, 393, 17));
        // Positions 1 to 30 give ratios from 0.53 to 1.11, so the starting 0.51 comes from
        // activation and not from a scroll position.
        QCOMPARE(w->HScroll1->minimum(), 1);
        QCOMPARE(w->HScroll1->maximum(), 30);
        QCOMPARE(w->HScroll1->pageStep(), 1);
        QCOMPARE(w->Text1->geometry(), QRect(24, 192, 49, 25));
        QCOMPARE(w->Command1->text(), QStringLiteral("OK - continua"));
        QCOMPARE(w->Command2->text(),
                 QStringLiteral("KLICCARE  sulla barra di scorrimento fino a che la figura  "
                                "risulti una CIRCONFERENZA"));
        QCOMPARE(w->Command3->text(), QStringLiteral("ESCI"));
        QCOMPARE(w->Label1->text(),
                 QStringLiteral(
                     "Per calibrare l' impostazione corretta della risoluzione dello SCHERMO"));
        QCOMPARE(w->Label1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        const QList<QWidget *> chain = {w->HScroll1, w->Text1, w->Command1, w->Command2,
                                        w->Command3};
        // The order of the list matters: it is the sequence in which Tab visits the controls.
        QCOMPARE(tabChain(chain.size()), chain);

        // Typing into the ratio field changes nothing; the instruction button does nothing.
        QTest::keyClicks(w->Text1, QStringLiteral("9"));
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        settle();
        QCOMPARE(shell->lesson().Incr, 0.51);
        QVERIFY(messages->texts.isEmpty());
        QVERIFY(shell->form3().window() == nullptr);
    }
};

// Expands to a main() that creates the application and runs the slots. The moc file is included
// below because a Q_OBJECT class declared in a .cpp needs its meta-object code in the same unit.
QTEST_MAIN(CalibrationTest)
#include "test_calibration.moc"
