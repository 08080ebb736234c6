// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/curvewalk.h"
#include "plot/transitionrun.h"
#include "screens/announcer.h"
#include "screens/audiotrace.h"
#include "screens/curvewalker.h"
#include "screens/fieldreader.h"
#include "surface/surfacewidget.h"
#include "walk.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <cmath>

// Going along the curve with the keyboard, what is said of it, and the audio trace's tones.
class WalkTest : public QObject, ShellFixture {
    Q_OBJECT

    static TransitionSetup lastRun(const Form4 &form4) {
        const auto &entries = form4.record().entries();
        for (auto e = entries.rbegin(); e != entries.rend(); ++e)
            if (e->kind == PlotRecord::Entry::Kind::Transition)
                return e->run;
        return {};
    }
    static QString announced(Form4 &form4) { return form4.ui()->announcer->message(); }

private slots:
    void init() { makeShell(); }
    void cleanup() { dropShell(); }

    // Each step's point is the one the run handed to the surface, at any step, the blend angle
    // found without the additions before it: on a short run, a long one (1e6 steps, the angle's
    // sum many binades from its start) and one partly outside the bounds.
    void theWalkGoesWhereTheRunDrew_data() {
        QTest::addColumn<double>("AF0");
        QTest::addColumn<double>("Vc");
        QTest::newRow("90 steps") << 90.0 << 10.0;
        QTest::newRow("a million steps") << 1e6 << 10.0;
        QTest::newRow("partly outside") << 360.0 << 400.0;
    }
    void theWalkGoesWhereTheRunDrew() {
        QFETCH(double, AF0);
        QFETCH(double, Vc);
        const float P1 = static_cast<float>(3.1415927f / 180.0f);
        TransitionSetup setup;
        setup.curve = {P1, 20, 10, Vc, 5, 30, 20, 145, (270.0 - 145.0) / AF0, 90 / AF0};
        setup.CX = 85;
        setup.CY = 56;
        setup.steps = transitionSteps(AF0);
        RecordingSurface recorded;
        qint16 colour = 3;
        double E1 = 0;
        drawTransitionSteps(recorded, setup, colour, E1);
        const auto points = recorded.of(RecordingSurface::Op::Point);
        const CurveWalk walk(setup);
        std::size_t next = 0;
        const std::uint64_t stride = setup.steps > 5000 ? 997 : 1;
        std::uint64_t plotted = 0;
        for (std::uint64_t i = 0; i < setup.steps; ++i) {
            const WalkPoint w = walk.point(i);
            if (!w.plotted)
                continue;
            if (i % stride == 0 || i + 1 == setup.steps) {
                QCOMPARE(w.sx, points[next].x1);
                QCOMPARE(w.sy, points[next].y1);
            }
            ++next;
            ++plotted;
        }
        QCOMPARE(next, points.size());
        const WalkExtent extent = walk.extent();
        QCOMPARE(extent.plotted, plotted);
        QVERIFY(!extent.sampled);
        QVERIFY(extent.xMin < extent.xMax && extent.yMin < extent.yMax);
    }

    // A tone: as long as asked, silent at both ends, as loud as set in between, and at its
    // frequency (the sine crosses zero twice a period).
    void aToneHasItsPitch_data() {
        QTest::addColumn<double>("frequency");
        QTest::newRow("lowest") << Tone::kLowest;
        QTest::newRow("middle") << 440.0;
        QTest::newRow("highest") << Tone::kHighest;
    }
    void aToneHasItsPitch() {
        QFETCH(double, frequency);
        const std::vector<std::int16_t> s = Tone::samples(frequency, 200, 22050);
        QCOMPARE(s.size(), std::size_t(4410));
        QCOMPARE(s.front(), std::int16_t(0));
        QCOMPARE(s.back(), std::int16_t(0));
        int peak = 0, crossings = 0;
        for (std::size_t k = 1; k < s.size(); ++k) {
            peak = std::max(peak, std::abs(int(s[k])));
            if ((s[k - 1] < 0) != (s[k] < 0))
                ++crossings;
        }
        QVERIFY(std::abs(peak - int(0.4 * 32767)) < 200);
        const double expected = 2 * frequency * 0.2;
        QVERIFY2(std::abs(crossings - expected) <= 2, qPrintable(QString::number(crossings)));
    }

    // The pitch rises with y, from the lowest tone at the curve's lowest point to the highest at
    // its highest, an octave a half of the height; a curve without height sounds the middle.
    void thePitchFollowsY() {
        QCOMPARE(Tone::pitch(-3, -3, 5), Tone::kLowest);
        QCOMPARE(Tone::pitch(5, -3, 5), Tone::kHighest);
        QVERIFY(std::abs(Tone::pitch(1, -3, 5) - 440) < 1e-9);
        QVERIFY(Tone::pitch(0, -3, 5) < Tone::pitch(0.5, -3, 5));
        QCOMPARE(Tone::pitch(7, -3, 5), Tone::kHighest);
        QVERIFY(std::abs(Tone::pitch(2, 2, 2) - 440) < 1e-9);
        QVERIFY(std::abs(Tone::pitch(NAN, 0, 1) - 440) < 1e-9);
    }

    // On Form4, the drawing comes after the screen's controls in the Tab order; there the keys
    // walk the last curve, each point announced; a cursor shows it over the picture, which is
    // not changed by it; a new plot takes the cursor away.
    void theKeysWalkTheCurve() {
        Form4 &form4 = walkToPlot(*shell);
        Form4Window *w = form4.ui();
        QVERIFY(announced(form4).startsWith(QStringLiteral("Grafico tracciato. Curva di "
                                                           "transizione di 91 passi, 91 punti")));
        w->Text1->setFocus();
        QTest::keyClick(w->Text1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->surface);
        const CurveWalk walk(lastRun(form4));
        auto said = [&](std::uint64_t step) {
            return CurveWalker::pointText(walk.point(step), 90);
        };
        const QImage picture = w->surface->image();
        const QImage before = w->grab().toImage();
        QTest::keyClick(w->surface, Qt::Key_Right);
        QCOMPARE(announced(form4), said(0));
        QTest::keyClick(w->surface, Qt::Key_Right);
        QTest::keyClick(w->surface, Qt::Key_Right);
        QCOMPARE(announced(form4), said(2));
        QCOMPARE(w->walker->cursor(), std::optional<std::uint64_t>(2));
        QTest::keyClick(w->surface, Qt::Key_PageDown);
        QCOMPARE(announced(form4), said(12));
        QTest::keyClick(w->surface, Qt::Key_Left);
        QCOMPARE(announced(form4), said(11));
        QTest::keyClick(w->surface, Qt::Key_End);
        QCOMPARE(announced(form4), said(90));
        QTest::keyClick(w->surface, Qt::Key_PageDown);
        QCOMPARE(w->walker->cursor(), std::optional<std::uint64_t>(90));
        QTest::keyClick(w->surface, Qt::Key_Home);
        QTest::keyClick(w->surface, Qt::Key_PageUp);
        QCOMPARE(announced(form4), said(0));
        QCOMPARE(said(0), QStringLiteral("Passo 0 di 90: x 20,03, y 0,3991."));
        QVERIFY(w->surface->image() == picture);
        QVERIFY(w->grab().toImage() != before);
        QTest::mouseClick(w->Command4, Qt::LeftButton);
        QVERIFY(announced(form4).startsWith(QStringLiteral("Linee di livello tracciate.")));
        QCOMPARE(w->walker->cursor(), std::nullopt);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        QVERIFY(announced(form4).startsWith(
            QStringLiteral("Grafico cancellato e tracciato di nuovo. Curva di transizione")));
    }

    // T turns the audio trace on and off; with no sound output it says so, and the walk goes on.
    void theTraceSaysWhetherItSounds() {
        Form4 &form4 = walkToPlot(*shell);
        Form4Window *w = form4.ui();
        w->surface->setFocus();
        QTest::keyClick(w->surface, Qt::Key_T);
        QVERIFY(w->walker->traceOn());
        QVERIFY(announced(form4) == AudioTrace::kNoDevice ||
                announced(form4) == QStringLiteral("Traccia sonora attiva."));
        QTest::keyClick(w->surface, Qt::Key_Right);
        QVERIFY(announced(form4).startsWith(QStringLiteral("Passo 0 di 90")));
        QTest::keyClick(w->surface, Qt::Key_T);
        QVERIFY(!w->walker->traceOn());
        QCOMPARE(announced(form4), QStringLiteral("Traccia sonora disattivata."));
    }

    // A cancelled long run is told as far as it went; the description tells the curve and the
    // keys.
    void theDescriptionTellsTheCurve() {
        Form4 &form4 = walkToPlot(*shell, {"20", "10", "10", "5", "360", "145", "270"});
        const QString d = form4.figureDescription();
        for (const char *part :
             {"Curva di transizione di 361 passi", "361 punti nel grafico",
              "parte vicino all’ellisse A in (20,01; 0,09978)", "arriva vicino all’ellisse B in",
              "si estende in x da", "Tasti del grafico: frecce"})
            QVERIFY2(d.contains(QString::fromUtf8(part)), qPrintable(d));
        QVERIFY(!d.contains(QStringLiteral("annullato")));

        // A long run cancelled from its progress window.
        form4.setParallelFrom(1000);
        shell->form3().ui()->Text6->setText(QStringLiteral("1000000000"));
        QTest::mouseClick(shell->form3().ui()->Command2, Qt::LeftButton);
        settle();
        const EscOnProgress esc(*shell);
        QTest::mouseClick(form4.ui()->Command2, Qt::LeftButton);
        QVERIFY(esc.pressed());
        const std::uint64_t reached = lastRun(form4).steps;
        QVERIFY(reached > 0 && reached < 1000000001);
        const QString cancelled =
            QStringLiteral("Tracciamento annullato al passo %1 di 1000000001.").arg(reached);
        QVERIFY2(form4.figureDescription().contains(cancelled),
                 qPrintable(form4.figureDescription()));
        QVERIFY2(announced(form4).contains(cancelled), qPrintable(announced(form4)));
    }

    // The drawing keeps the style's own colours under a desktop palette with a black ground, and
    // a field's text comes with its white background.
    void colourComeInPairs() {
        QPalette dark;
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
            dark.setColor(role, Qt::black);
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            dark.setColor(role, Qt::white);
        const QPalette old = QApplication::palette();
        QApplication::setPalette(dark);
        const auto restore = qScopeGuard([&] { QApplication::setPalette(old); });
        Form4 &form4 = walkToPlot(*shell);
        const QRgb ground = QApplication::style()->standardPalette().color(QPalette::Button).rgb();
        QCOMPARE(form4.ui()->surface->image().pixel(2, 2), ground);
        QLineEdit *field = shell->form3().ui()->Text1;
        QCOMPARE(field->palette().color(QPalette::Base), kFieldNormal);
        QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::black));
    }
};

QTEST_MAIN(WalkTest)
#include "test_walk.moc"
