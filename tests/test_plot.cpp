// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell.h"
#include "screens/fieldreader.h"
#include "screens/form1.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "screens/form4.h"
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

namespace {

// The division is done in float and widened afterwards, as the plot does for its own P1. A pi /
// 180 worked out in double differs from about the eighth digit, enough to upset exact comparisons
// of the coordinates.
const double kP1 = static_cast<double>(3.1415927f / 180.0f);

// A run's points at one pen width: transition points are at 3, ellipse points at 1.
std::vector<Op> pointsAt(const RecordingSurface &s, int penWidth) {
    // Keeps the order in which the points were drawn, which the tests rely on when they index
    // steps.
    std::vector<Op> out;
    for (const Op &op : s.ops)
        if (op.kind == Op::Point && op.penWidth == penWidth)
            out.push_back(op);
    return out;
}

std::vector<Op> curvePoints(const RecordingSurface &s) {
    return pointsAt(s, 3);
}

// Where both ellipses are inside the bounds their points alternate, A at index 2i and B at 2i + 1
// for step i.
std::vector<Op> ellipsePoints(const RecordingSurface &s) {
    return pointsAt(s, 1);
}

} // namespace

// Checks the plot of Form4 by letting it draw on a RecordingSurface, which keeps each drawing call
// as an Op with coordinates, colour and pen. plot() is the whole activation: it reads the centre
// fields, sets the scale, draws axes and ellipses and then the transition curve; CALCOLA() draws
// the curve alone, with level lines when its flag is true. Both share the lesson's Miocolor, which
// moves on with every curve, so a test that checks colours sets it first. A few tests use the
// buttons and count pixels on the window's own surface.
class PlotTest : public QObject, public ShellFixture {
    Q_OBJECT

    Form4 &openPlot(const QStringList &values = kDefaultParameters) {
        // The values go in as A's two axes, B's two axes, ALFA0, ALFA1 and ALFAn, in Italian
        // notation. The walk ends with a real activation, so one plot is already on the window and
        // Miocolor has advanced before the test's first line.
        return walkToPlot(*shell, values);
    }

    // Changes just the texts. The plot takes over a new centre at its next activation, so
    // CALCOLA() called directly still works with the old one.
    void setCentre(Form4 &form4, const QString &ox, const QString &oy) {
        form4.ui()->Text1->setText(ox);
        form4.ui()->Text2->setText(oy);
    }

private slots:
    void init() { makeShell(); }
    void cleanup() { dropShell(); }

    // The height is 150 * (2 * 0.02 + 0.51) = 82.5 units, which puts the origin at (85, 41.25).
    void activationScalesAndDrawsTheAxes() {
        Form4 &form4 = openPlot();
        RecordingSurface s;
        form4.plot(s);
        QCOMPARE(s.scaleWidth(), 150.0f);
        QCOMPARE(s.scaleHeight(), static_cast<float>(150 * (2 * 0.02 + 0.51)));
        QCOMPARE(form4.CX, 85.0f);
        QCOMPARE(form4.CY, s.scaleHeight() / 2);
        QCOMPARE(form4.P1, 3.1415927f / 180.0f);
        QCOMPARE(form4.AF0, 90.0);
        QCOMPARE(form4.AFn, 270.0);

        const auto lines = s.of(Op::Line);
        QCOMPARE(lines.size(), size_t(4));
        const float h = s.scaleHeight(), cy = form4.CY;
        // The first pair are the main axes through the origin, the second pair the axes of O' at
        // (30, 20): x = 85 + 30 = 115 and y = cy - 20. Upward values are subtracted because the
        // surface's y grows downwards.
        const float expected[4][4] = {
            {85, 0, 85, h}, {0, cy, 150, cy}, {115, 0, 115, h}, {0, cy - 20, 150, cy - 20}};
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(lines[k].x1, expected[k][0]);
            QCOMPARE(lines[k].y1, expected[k][1]);
            QCOMPARE(lines[k].x2, expected[k][2]);
            QCOMPARE(lines[k].y2, expected[k][3]);
            // The axes are drawn without naming a colour, so they don't depend on Miocolor.
            QVERIFY(!lines[k].colour);
        }
        QCOMPARE(lines[0].penWidth, 2);
        QCOMPARE(lines[1].penWidth, 2);
        QCOMPARE(lines[2].penWidth, 1);
        QCOMPARE(lines[2].penStyle, Surface::PenStyle::Dotted);
        QCOMPARE(lines[3].penStyle, Surface::PenStyle::Dotted);
    }

    // The default plot: 361 steps of both ellipses, then 91 transition points.
    void defaultPlot() {
        Form4 &form4 = openPlot();
        // The walk's own plot has moved the index, so it is put back for the colours below to be
        // known.
        shell->lesson().Miocolor = 0;
        RecordingSurface s;
        form4.plot(s);
        const float cx = 85, cy = form4.CY;

        const auto ellipse = ellipsePoints(s);
        // Steps 0 to 360 inclusive are 361 angles, and two ellipses make 722 points; the closing
        // step repeats the angle of the first.
        QCOMPARE(ellipse.size(), size_t(722));
        for (const Op &p : ellipse)
            QCOMPARE(p.colour.value(), 0);
        for (int i = 0; i <= 360; ++i) {
            // The angle is rounded to float before the cosine is taken in double. The same order
            // of rounding is needed here to meet the plotted coordinates.
            const double theta = static_cast<float>(3.1415927f / 180.0f * static_cast<float>(i));
            const Op &a = ellipse[2 * i], &b = ellipse[2 * i + 1];
            QCOMPARE(a.x1, static_cast<float>(cx + 20 * std::cos(theta)));
            QCOMPARE(a.y1, static_cast<float>(cy - 10 * std::sin(theta)));
            QCOMPARE(b.x1, static_cast<float>(cx + (30 + 10 * std::cos(theta))));
            QCOMPARE(b.y1, static_cast<float>(cy - (20 + 5 * std::sin(theta))));
        }

        const auto curve = curvePoints(s);
        QCOMPARE(curve.size(), size_t(91));
        // A curve raises Miocolor by one and draws with the raised index plus one. From 0 that
        // gives colour 2 and leaves the index at 1, while the ellipses before it used 0.
        for (const Op &p : curve)
            QCOMPARE(p.colour.value(), 2);
        QCOMPARE(shell->lesson().Miocolor, qint16(1));
        // EDIF is the blend angle per step, 90 / ALFA0 = 90 / 90. DIF is the advance along B per
        // step, (270 - 145) / 90, about 1.389 degrees.
        QCOMPARE(form4.EDIF, 1.0);
        QCOMPARE(form4.DIF, 125.0 / 90);

        // Step 0 already blends with sin 1 degree = 0.01745. A's point is (20, 0) and B's at 145
        // degrees is (21.81, 22.87), so the result is 20 + 0.01745 * 1.81 = 20.03 across and
        // 0.01745 * 22.87 = 0.40 up.
        QVERIFY(std::fabs((curve[0].x1 - cx) - 20.03) < 0.01);
        QVERIFY(std::fabs((cy - curve[0].y1) - 0.40) < 0.01);
        // Step 89 lands on B's point at about 268.61 degrees.
        const double t89 = 145 + 125.0 / 90 * 89;
        QVERIFY(std::fabs(t89 - 268.61) < 0.01);
        QVERIFY(std::fabs((curve[89].x1 - cx) - (30 + 10 * std::cos(kP1 * t89))) < 1e-4);
        QVERIFY(std::fabs((cy - curve[89].y1) - (20 + 5 * std::sin(kP1 * t89))) < 1e-4);
        // The last step falls just short of B's point at 270 degrees, (30, 15).
        QVERIFY(std::fabs((curve[90].x1 - cx) - 29.995) < 0.001);
        // At step 90 the blend angle is 91 degrees, so the weight is 0.99985. Between A's (0, 10)
        // and B's (30, 15) this gives 29.995 and 14.999.
        QVERIFY(std::fabs((cy - curve[90].y1) - 14.999) < 0.001);
        QVERIFY(s.of(Op::Line).size() == 4); // the axes only: no level line
    }

    void levelLinesAtEveryFifthPoint() {
        Form4 &form4 = openPlot();
        RecordingSurface s;
        form4.plot(s); // leaves the pen dotted
        // Drops the axes and the first curve, so that the lines and points counted below come from
        // CALCOLA() alone.
        s.ops.clear();
        shell->lesson().Miocolor = 5;
        form4.CALCOLA(s, true);
        const auto lines = s.of(Op::Line);
        // 91 points hold 18 full groups of five; the last point is left over and gets no line.
        QCOMPARE(lines.size(), size_t(18));
        const float cx = 85, cy = form4.CY;
        for (size_t k = 0; k < lines.size(); ++k) {
            // Line k belongs to the fifth point of its group: step 4 for the first, step 89 for
            // the last.
            const int i = static_cast<int>(5 * k + 4);
            // Starting from 5 the index becomes 6; the curve is drawn in 6 + 1 = 7 and the level
            // lines in 6 + 2 = 8.
            QCOMPARE(lines[k].colour.value(), 8);
            QCOMPARE(lines[k].penWidth, 1);
            QCOMPARE(lines[k].penStyle, Surface::PenStyle::Dotted);
            // A level line joins the two source points of a step, A's at angle i and B's at 145 +
            // DIF * i, and not the blended point between them.
            QCOMPARE(lines[k].x1, static_cast<float>(cx + 20 * std::cos(kP1 * i)));
            QCOMPARE(lines[k].y1, static_cast<float>(cy - 10 * std::sin(kP1 * i)));
            const double t = 145 + 125.0 / 90 * i;
            QCOMPARE(lines[k].x2, static_cast<float>(cx + (30 + 10 * std::cos(kP1 * t))));
            QCOMPARE(lines[k].y2, static_cast<float>(cy - (20 + 5 * std::sin(kP1 * t))));
        }
        for (const Op &p : curvePoints(s))
            QCOMPARE(p.colour.value(), 7);
    }

    // A = 90 across: steps 0 to 3 blend to points beyond x = 85 and do not count, so the first
    // level line comes with step 8, the fifth plotted point.
    void stepsOutsideDoNotCountTowardsTheFifthPoint() {
        // At step 3 the blend lies at about 85.10 from the centre and is dropped; at step 4 it is
        // about 83.81 and is plotted.
        Form4 &form4 = openPlot({"90", "10", "10", "5", "90", "145", "270"});
        RecordingSurface s;
        form4.CALCOLA(s, true);
        int pointsSinceLine = 0, pointsBeforeFirst = -1;
        for (const Op &op : s.ops) {
            if (op.kind == Op::Point) {
                ++pointsSinceLine;
            } else if (op.kind == Op::Line) {
                // CALCOLA() draws no ellipses, so the points counted here are curve points alone,
                // and a line must follow exactly five of them.
                QCOMPARE(pointsSinceLine, 5);
                if (pointsBeforeFirst < 0)
                    pointsBeforeFirst = pointsSinceLine;
                pointsSinceLine = 0;
            }
        }
        const auto lines = s.of(Op::Line);
        QVERIFY(!lines.empty());
        // Steps 4 to 8 are the first five plotted. The start of the line is at 85 + 89.12 =
        // 174.12, past the scale width of 150: the bound applies to curve points and not to the
        // ends of level lines.
        QCOMPARE(lines[0].x1, static_cast<float>(85 + 90 * std::cos(kP1 * 8)));
        // 91 steps less the four that were dropped.
        QCOMPARE(curvePoints(s).size(), size_t(87));
    }

    // Follows the shared index over five drawings. From index n the ellipses use n, the curve n +
    // 2 and the level lines n + 3, and n + 1 is left for the next one; so 0, 1, 2, 3 and 4 in turn
    // end at 5.
    void colourExampleAcrossPlots() {
        Form4 &form4 = openPlot();
        Form4Window *w = form4.ui();
        shell->lesson().Miocolor = 0;
        RecordingSurface first;
        form4.plot(first); // as the first plot after start-up
        QCOMPARE(ellipsePoints(first).front().colour.value(), 0);
        QCOMPARE(curvePoints(first).front().colour.value(), 2);

        RecordingSurface levels;
        form4.CALCOLA(levels, true);
        QCOMPARE(curvePoints(levels).front().colour.value(), 3);
        QCOMPARE(levels.of(Op::Line).front().colour.value(), 4);

        RecordingSurface again;
        form4.plot(again);
        QCOMPARE(ellipsePoints(again).front().colour.value(), 2);
        QCOMPARE(curvePoints(again).front().colour.value(), 4);

        // The same through the buttons, on the window's own surface.
        QTest::mouseClick(w->Command4, Qt::LeftButton);
        QVERIFY(countColour(w->surface->image(), paletteColour(5)) > 0); // curve in 4 + 1
        QVERIFY(countColour(w->surface->image(), paletteColour(6)) > 0); // level lines in 4 + 2
        QTest::mouseClick(w->Command2, Qt::LeftButton);                  // clears and plots again
        QCOMPARE(countColour(w->surface->image(), paletteColour(5)),
                 0); // the earlier curve is gone
        QVERIFY(countColour(w->surface->image(), paletteColour(4)) > 0); // ellipses in 4
        QVERIFY(countColour(w->surface->image(), paletteColour(6)) > 0); // the new curve in 4 + 2
        QCOMPARE(shell->lesson().Miocolor, qint16(5));
    }

    // The index rises to 13 and the first point is drawn in 14. The wrap comes after a plotted
    // point and puts the index at 1, so the other points use 2 and the level lines, the first of
    // which follows the fifth point, use 3.
    void colourWrapsAfterTwelve() {
        Form4 &form4 = openPlot();
        shell->lesson().Miocolor = 12;
        RecordingSurface s;
        form4.CALCOLA(s, true);
        const auto curve = curvePoints(s);
        QCOMPARE(curve.front().colour.value(), 14);
        for (size_t k = 1; k < curve.size(); ++k)
            QCOMPARE(curve[k].colour.value(), 2);
        for (const Op &line : s.of(Op::Line))
            QCOMPARE(line.colour.value(), 3);
        QCOMPARE(shell->lesson().Miocolor, qint16(1));
    }

    // Steps run from 0 for as long as they don't exceed ALFA0: 10.5 gives 0 to 10, which is 11
    // steps, and a negative value gives none.
    void stepCountFollowsAlfa0_data() {
        QTest::addColumn<QString>("alfa0");
        QTest::addColumn<int>("steps");
        QTest::newRow("negative") << "-10" << 0;
        QTest::newRow("between 0 and 1") << "0,5" << 1;
        QTest::newRow("one") << "1" << 2;
        QTest::newRow("fractional") << "10,5" << 11;
        QTest::newRow("default") << "90" << 91;
    }
    void stepCountFollowsAlfa0() {
        QFETCH(QString, alfa0);
        QFETCH(int, steps);
        Form4 &form4 = openPlot({"20", "10", "10", "5", alfa0, "145", "270"});
        const qint16 before = shell->lesson().Miocolor;
        RecordingSurface s;
        form4.CALCOLA(s, false);
        QCOMPARE(curvePoints(s).size(), size_t(steps));
        // The index moves on even when nothing is drawn, because it is raised before the steps
        // begin.
        if (steps == 0)
            QCOMPARE(shell->lesson().Miocolor, qint16(before + 1));
    }

    // ALFA0 of 0.5: the one step blends with sin 180 degrees, which is 0 to rounding: A's point.
    // ALFA0 of 1: the last step has w = cos 90 degrees, back to A's point too.
    void lastStepFallsBackTowardsA() {
        Form4 &half = openPlot({"20", "10", "10", "5", "0,5", "145", "270"});
        RecordingSurface s;
        half.CALCOLA(s, false);
        // The blend angle per step is 90 / 0.5 = 180 degrees, and step 0 already uses one full
        // step.
        QCOMPARE(half.E1, 180.0);
        QVERIFY(std::fabs(curvePoints(s)[0].x1 - 105.0f) < 1e-4);
        // A walk starts from a new shell, so the second case needs its own. After this the
        // reference to the first Form4 must not be used.
        cleanup();
        init();
        Form4 &one = openPlot({"20", "10", "10", "5", "1", "145", "270"});
        RecordingSurface t;
        one.CALCOLA(t, false);
        const auto curve = curvePoints(t);
        // Step 0 is B's point at 145 degrees, step 1 A's point at 1 degree.
        QVERIFY(std::fabs((curve[0].x1 - 85) - (30 + 10 * std::cos(kP1 * 145))) < 1e-4);
        // The blend angle of step 1 is 2 * 90 = 180 degrees, so B's share has gone back to
        // nothing.
        QVERIFY(std::fabs((curve[1].x1 - 85) - 20 * std::cos(kP1 * 1)) < 1e-4);
    }

    // Without a plotted point the wrap is not reached, so six runs take the index from 12 to 18.
    void noPointMeansNoWrapAndTheIndexClimbs() {
        Form4 &form4 = openPlot({"20", "10", "10", "5", "-10", "145", "270"});
        shell->lesson().Miocolor = 12;
        RecordingSurface s;
        for (int k = 0; k < 6; ++k)
            form4.CALCOLA(s, true);
        QVERIFY(s.ops.empty());
        QCOMPARE(shell->lesson().Miocolor, qint16(18));
        // The next activation asks for colour 18; the window's surface wraps it to 2.
        form4.Form_Activate();
        // The window's surface reduces a colour to one of 16, here 18 - 16 = 2. With ALFA0
        // negative there is no curve, so the pixels can come from the ellipses alone.
        QVERIFY(countColour(form4.ui()->surface->image(), paletteColour(18 % 16)) > 0);
        // At the 16-bit limit the index starts again from 0.
        shell->lesson().Miocolor = 32767;
        form4.CALCOLA(s, true);
        // 32767 is the largest qint16. Adding one must give 0 and not a negative index.
        QCOMPARE(shell->lesson().Miocolor, qint16(0));
    }

    // A's point is left out when it lies more than 85 from the centre: 90 * cos 19 degrees is
    // 85.10 and 90 * cos 20 degrees is 84.57. B's point of the same step goes with it, although B
    // itself would fit.
    void wideEllipseLeavesGapsInBothEllipses() {
        Form4 &form4 = openPlot({"90", "10", "10", "5", "90", "145", "270"});
        RecordingSurface s;
        form4.plot(s);
        const auto ellipse = ellipsePoints(s);
        // Steps 0-19, 161-199 and 341-360 are dropped for A and for B.
        QCOMPARE(ellipse.size(), size_t(2 * (361 - 20 - 39 - 20)));
        QCOMPARE(ellipse[0].x1, static_cast<float>(85 + 90 * std::cos(static_cast<double>(
                                                                 3.1415927f / 180.0f * 20.0f))));
    }

    void bBoundsAreCxOnBothSides() {
        // With both axes at 0, B shrinks to its centre, so all 361 of its points test the same x
        // offset.
        Form4 &form4 = openPlot({"20", "10", "0", "0", "90", "145", "270"});
        setCentre(form4, "70", "0");
        RecordingSurface right;
        form4.plot(right);
        QCOMPARE(ellipsePoints(right).size(), size_t(722));
        // The offset 70 is within the bound of 85, and 85 + 70 = 155 passes although the scale
        // ends at 150.
        QCOMPARE(ellipsePoints(right)[1].x1, 155.0f); // beyond the right edge, still handed over
        setCentre(form4, "-86", "0");
        RecordingSurface left;
        form4.plot(left);
        // At -86 B's points drop out and A's remain. The dependence runs one way: a missing A
        // point takes B's with it, not the reverse.
        QCOMPARE(ellipsePoints(left).size(), size_t(361));
        // A point on the bound itself is plotted.
        setCentre(form4, "-85", "0");
        RecordingSurface edge;
        form4.plot(edge);
        QCOMPARE(ellipsePoints(edge).size(), size_t(722));
    }

    // OX is read before OY, and either one stops the activation before scaling, drawing or any
    // change of the colour index.
    void rejectedCentreStopsTheActivation() {
        Form4 &form4 = openPlot();
        const qint16 colour = shell->lesson().Miocolor;
        const float cy = form4.CY;
        setCentre(form4, "abc", "xyz");
        shell->lesson().Incr = 1.11;
        RecordingSurface s;
        form4.plot(s);
        QCOMPARE(messages->texts, QStringList{QStringLiteral("Asse OX non è un numero")});
        QCOMPARE(form4.ui()->Text1->text(), QString());
        QCOMPARE(fieldColour(*form4.ui()->Text1), kFieldRejected);
        QCOMPARE(form4.ui()->Text2->text(), QStringLiteral("xyz")); // not read
        QVERIFY(s.ops.empty());
        QCOMPARE(shell->lesson().Miocolor, colour);
        // CY still has its earlier value, so the stop came before the scale was worked out again.
        QCOMPARE(form4.CY, cy);

        // Corrected, the field reads again and turns white; OY's turn comes.
        setCentre(form4, "30", "xyz");
        form4.plot(s);
        QCOMPARE(messages->texts.last(), QStringLiteral("Asse OY non è un numero"));
        QCOMPARE(fieldColour(*form4.ui()->Text1), kFieldNormal);
        QVERIFY(s.ops.empty());
    }

    // The button clears first and plots second. When the plot then stops at the field, the old
    // drawing is already gone and nothing takes its place.
    void clearWithABadFieldLeavesAnEmptySurface() {
        Form4 &form4 = openPlot();
        SurfaceWidget &surface = *form4.ui()->surface;
        const QRgb bg = surface.palette().color(QPalette::Button).rgb();
        // Makes sure there was a drawing to lose: the walk's plot left its curve in colour 2.
        QVERIFY(countColour(surface.image(), paletteColour(2)) > 0);
        setCentre(form4, "", "20");
        QTest::mouseClick(form4.ui()->Command2, Qt::LeftButton);
        QCOMPARE(messages->texts, QStringList{QStringLiteral("Asse OX non è un numero")});
        const QImage &image = surface.image();
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                QCOMPARE(image.pixel(x, y), bg);
    }

    // The fields now say 0, 0, but no activation has read them, so B's end of the first line, at
    // step 4, still contains the 30 of the centre in force.
    void levelButtonUsesTheCentreOfTheLastActivation() {
        Form4 &form4 = openPlot();
        setCentre(form4, "0", "0");
        RecordingSurface s;
        form4.CALCOLA(s, true);
        const auto lines = s.of(Op::Line);
        QCOMPARE(lines[0].x2,
                 static_cast<float>(85 + 30 + 10 * std::cos(kP1 * (145 + 125.0 / 90 * 4))));
    }

    // Mended: a value of the parameters screen that is no number stops the activation with a
    // message, before anything is set or drawn.
    void rejectedParameterStopsTheActivation() {
        Form4 &form4 = openPlot();
        Form3 &form3 = shell->form3();
        // Goes back to the parameters so that a rejected Text4 is stored in the lesson while Form4
        // already exists. The later plot() call then meets that value directly.
        QTest::mouseClick(form4.ui()->Command1, Qt::LeftButton); // RIPRENDI
        settle();
        form3.ui()->Text4->setText(QStringLiteral("cinque"));
        QTest::mouseClick(form3.ui()->Command2, Qt::LeftButton);
        settle();
        // Removes the message raised by the field's reader, leaving the list to show just what the
        // activation itself reports.
        messages->texts.clear();
        const qint16 colour = shell->lesson().Miocolor;
        const double vd = form4.Vd;
        RecordingSurface s;
        form4.plot(s);
        QCOMPARE(messages->texts, QStringList{Form4::kInvalidParameters});
        QVERIFY(s.ops.empty());
        QCOMPARE(shell->lesson().Miocolor, colour);
        // Vd keeps the number of the last good activation, so the check of the parameters comes
        // before any of them is copied.
        QCOMPARE(form4.Vd, vd);
    }

    // Mended: the level button after an activation that stopped at a field of O'.
    void levelButtonWithARejectedCentre() {
        Form4 &form4 = openPlot();
        setCentre(form4, "30", "venti");
        form4.Form_Activate();
        // The activation has already reported the field once. Emptying the list shows that
        // CALCOLA() reports it again by itself, before drawing or raising the index.
        messages->texts.clear();
        const qint16 colour = shell->lesson().Miocolor;
        RecordingSurface s;
        form4.CALCOLA(s, true);
        QCOMPARE(messages->texts, QStringList{QStringLiteral("Asse OY non è un numero")});
        QVERIFY(s.ops.empty());
        QCOMPARE(shell->lesson().Miocolor, colour);
    }

    // Mended: sizes far beyond the screen never hand a coordinate that is not finite.
    void enormousValuesHandOnlyFiniteCoordinates_data() {
        // These texts are valid doubles, but they overflow later: a float ends near 3.4e38, and
        // 1e308 + 1e308 is past the range of a double. With ALFA0 at 1e-300 the step along B,
        // about 1e300 / 1e-300, overflows as well.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("ox");
        QTest::newRow("huge axes")
            << QStringList{"1e308", "1e308", "1e308", "1e308", "90", "0", "1e308"} << "1e308";
        QTest::newRow("tiny alfa0")
            << QStringList{"20", "10", "10", "5", "1e-300", "145", "1e300"} << "30";
        QTest::newRow("huge centre")
            << QStringList{"20", "10", "10", "5", "90", "145", "270"} << "-1e300";
    }
    void enormousValuesHandOnlyFiniteCoordinates() {
        QFETCH(QStringList, values);
        QFETCH(QString, ox);
        Form4 &form4 = openPlot(values);
        setCentre(form4, ox, "1e300");
        RecordingSurface s;
        form4.plot(s);
        form4.CALCOLA(s, true);
        // Dropping a step is acceptable here, so no number of calls is expected; the rule is just
        // that whatever is handed over is finite.
        for (const Op &op : s.ops) {
            QVERIFY(std::isfinite(op.x1) && std::isfinite(op.y1));
            QVERIFY(std::isfinite(op.x2) && std::isfinite(op.y2));
        }
        // Sends the same values through the buttons, so the window's real surface has to cope with
        // them too.
        QTest::mouseClick(form4.ui()->Command4, Qt::LeftButton);
        QTest::mouseClick(form4.ui()->Command2, Qt::LeftButton);
    }

    void layoutAsDesigned() {
        Form4 &form4 = openPlot();
        Form4Window *w = form4.ui();
        QCOMPARE(w->windowTitle(), QStringLiteral("Form4"));
        QVERIFY(w->isMaximized());
        QCOMPARE(w->Command1->text(), QStringLiteral("RIPRENDI"));
        QCOMPARE(w->Command2->text(), QStringLiteral("Cancella e riprendi"));
        QCOMPARE(w->Command3->text(), QStringLiteral("ESCI"));
        QCOMPARE(w->Command4->text(), QStringLiteral("Traccia linee di LIVELLO"));
        QCOMPARE(w->Command4->geometry(), QRect(200, 120, 113, 41));
        QCOMPARE(w->Label1->text(), QStringLiteral("Coordinate di  O'"));
        QCOMPARE(w->Text1->geometry(), QRect(392, 88, 33, 19));
        QCOMPARE(w->Text1->text(), QStringLiteral("30"));
        QCOMPARE(w->Text2->text(), QStringLiteral("20"));
        QVERIFY(w->surface->raster().isRetained());
        // Captions and fields stand in front of the large label and of the drawing.
        QLabel *ox = w->findChild<QLabel *>("Label4");
        // childAt() returns the topmost child at a position, so this tests the stacking order,
        // which the geometry alone would not show.
        QCOMPARE(w->childAt(ox->geometry().center()), ox);
        QCOMPARE(w->childAt(w->Text1->geometry().center()), w->Text1);
        QCOMPARE(w->childAt(w->Command4->geometry().center()), w->Command4);
        QCOMPARE(QApplication::focusWidget(), w->Command1);
        // OY comes before OX in the tab order. Command1 stands at both ends because the eighth
        // step closes the ring of seven widgets.
        const QList<QWidget *> chain = {w->Command1, w->Command4, w->Text2,    w->Text1,
                                        w->surface,  w->Command3, w->Command2, w->Command1};
        QCOMPARE(tabChain(chain.size()), chain);
    }
};

QTEST_MAIN(PlotTest)
#include "test_plot.moc"
