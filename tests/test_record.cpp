// SPDX-License-Identifier: GPL-3.0-or-later
// The record of Form4's retained picture: drawn again on a picture of the screen's size, it gives
// the screen's picture pixel for pixel, whatever was drawn since the last clear.
#include "plot/plotrecord.h"
#include "screens/progresswindow.h"
#include "surface/surfacewidget.h"
#include "walk.h"

#include <QTimer>

#include <functional>
#include <map>
#include <optional>

namespace {

using Script = std::function<void(Shell &, Form4 &)>;

void setCentre(Form4 &f, const QString &x, const QString &y) {
    f.ui()->Text1->setText(x);
    f.ui()->Text2->setText(y);
}

void setAlfa0(Shell &shell, const QString &alfa0) {
    shell.form3().ui()->Text6->setText(alfa0);
    shell.form3().LeggiText6();
}

} // namespace

class RecordTest : public QObject, public ShellFixture {
    Q_OBJECT

    // The record drawn again on a blank picture with the screen's colours, through the path the
    // page takes (runs of more than parallelFrom steps on the pool): each drawing at the ratio it
    // was drawn at, or all of them at `ratio`.
    static QImage replayed(Form4 &f, std::uint64_t parallelFrom,
                           std::optional<qreal> ratio = std::nullopt) {
        const RasterSurface &screen = f.ui()->surface->raster();
        RasterSurface again(RasterSurface::Memory::Retained, screen.background(),
                            screen.foreground());
        RecordDrawing drawing(
            f.record(), again,
            [&](const SurfaceSetting &s) {
                again.setDevicePixelRatio(ratio.value_or(s.ratio));
                again.setSize(s.size);
            },
            parallelFrom);
        drawing.start([] {});
        if (!QTest::qWaitFor([&] { return drawing.finished(); }, 120000) || drawing.cancelled())
            return {};
        again.setDevicePixelRatio(screen.devicePixelRatio());
        again.setSize(screen.size());
        return again.image();
    }

private slots:
    void init() { makeShell(); }
    void cleanup() { dropShell(); }

    void replayGivesTheScreensPicture_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<qulonglong>("screenParallelFrom");
        QTest::newRow("one plot") << "one" << qulonglong(Form4::kParallelFrom);
        QTest::newRow("a pile of plots and level lines")
            << "pile" << qulonglong(Form4::kParallelFrom);
        QTest::newRow("resized between plots") << "resize" << qulonglong(Form4::kParallelFrom);
        QTest::newRow("desktop scale changed between plots")
            << "ratio" << qulonglong(Form4::kParallelFrom);
        QTest::newRow("colour index past 12") << "wrap12" << qulonglong(Form4::kParallelFrom);
        QTest::newRow("colour index past 32767") << "wrap16bit" << qulonglong(Form4::kParallelFrom);
        QTest::newRow("points out of bounds") << "outside" << qulonglong(Form4::kParallelFrom);
        QTest::newRow("long runs on the pool") << "long" << qulonglong(5000);
    }
    void replayGivesTheScreensPicture() {
        QFETCH(QString, script);
        QFETCH(qulonglong, screenParallelFrom);
        const std::map<QString, Script> scripts = {
            {"one", [](Shell &, Form4 &) {}},
            {"pile",
             [](Shell &, Form4 &f) {
                 f.Command4_Click();
                 setCentre(f, "-25", "10,5");
                 f.Form_Activate();
                 f.Command4_Click();
                 f.Command4_Click();
                 setCentre(f, "0", "0");
                 f.Form_Activate();
             }},
            {"resize",
             [](Shell &, Form4 &f) {
                 f.ui()->resize(1100, 700);
                 settle();
                 f.Form_Activate();
                 f.ui()->resize(1500, 900); // grows: earlier drawings keep their scale
                 settle();
                 f.Command4_Click();
                 f.ui()->resize(700, 500); // shrinks: the picture keeps what lies beyond
                 settle();
                 setCentre(f, "-40", "-5");
                 f.Form_Activate();
                 f.ui()->resize(1300, 800);
                 settle();
             }},
            {"ratio",
             [](Shell &, Form4 &f) {
                 RasterSurface &raster = f.ui()->surface->raster();
                 raster.setDevicePixelRatio(1.5);
                 f.Form_Activate();
                 f.Command4_Click();
                 raster.setDevicePixelRatio(2);
                 setCentre(f, "-20", "15");
                 f.Form_Activate();
             }},
            {"wrap12",
             [](Shell &shell, Form4 &f) {
                 shell.lesson().Miocolor = 11;
                 for (int k = 0; k < 5; ++k)
                     f.Command4_Click();
                 f.Form_Activate();
             }},
            {"wrap16bit",
             [](Shell &shell, Form4 &f) {
                 // Runs without a plotted point carry the index up to its limit and past it.
                 shell.lesson().Miocolor = 32765;
                 setAlfa0(shell, "-10");
                 f.Form_Activate();
                 f.Command4_Click();
                 f.Command4_Click();
                 setAlfa0(shell, "90");
                 f.Form_Activate();
                 f.Command4_Click();
             }},
            {"outside",
             [](Shell &shell, Form4 &f) {
                 shell.form3().ui()->Text1->setText("90");
                 shell.form3().LeggiText1();
                 setCentre(f, "70", "-30");
                 f.Form_Activate();
                 f.Command4_Click();
             }},
            {"long",
             [](Shell &shell, Form4 &f) {
                 setAlfa0(shell, "100000");
                 f.Form_Activate();
                 f.Command4_Click();
                 setAlfa0(shell, "3000");
                 f.Form_Activate(); // a short run among long ones
                 f.Command4_Click();
             }},
        };
        Form4 &f = walkToPlot(*shell);
        f.setParallelFrom(screenParallelFrom);
        scripts.at(script)(*shell, f);
        QVERIFY2(messages->texts.isEmpty(), qPrintable(messages->texts.join('\n')));
        const QImage screen = f.ui()->surface->image();
        // Drawn again step by step, and with every run of more than 1000 steps on the pool.
        for (std::uint64_t parallelFrom : {std::uint64_t(UINT64_MAX), std::uint64_t(1000)})
            QVERIFY(replayed(f, parallelFrom) == screen);
    }

    // A new scale draws the plot anew from its record at the new device pixels, once the handler
    // that changed it has returned, behind the progress window where the record is long: not the
    // old picture rescaled, which shows only until then.
    void aNewScaleDrawsThePlotAnew_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("alfa0");
        QTest::addColumn<bool>("behindProgress");
        QTest::newRow("150 %") << qreal(1.5) << "360" << false;
        QTest::newRow("200 %") << qreal(2) << "360" << false;
        QTest::newRow("125 %, long runs behind the progress window")
            << qreal(1.25) << "100000" << true;
        QTest::newRow("back to 100 %") << qreal(1) << "360" << false;
    }
    void aNewScaleDrawsThePlotAnew() {
        QFETCH(qreal, ratio);
        QFETCH(QString, alfa0);
        QFETCH(bool, behindProgress);
        Form4 &f = walkToPlot(*shell);
        f.setParallelFrom(5000);
        RasterSurface &raster = f.ui()->surface->raster();
        if (ratio == 1) { // drawn at 175 % first
            raster.setDevicePixelRatio(1.75);
            settle();
        }
        setAlfa0(*shell, alfa0);
        f.Form_Activate();
        f.Command4_Click();
        setCentre(f, "-20", "15");
        f.Form_Activate();
        QVERIFY2(messages->texts.isEmpty(), qPrintable(messages->texts.join('\n')));
        bool progressShown = false;
        QTimer watch;
        watch.setInterval(1);
        connect(&watch, &QTimer::timeout, this,
                [&] { progressShown = progressShown || shell->progressWindow() != nullptr; });
        watch.start();
        raster.setDevicePixelRatio(ratio);
        const QImage rescaled = f.ui()->surface->image();
        settle();
        watch.stop();
        QCOMPARE(raster.devicePixelRatio(), ratio);
        const QImage anew = replayed(f, UINT64_MAX, ratio);
        QVERIFY(!anew.isNull());
        QVERIFY(anew != rescaled);
        QVERIFY(f.ui()->surface->image() == anew);
        QCOMPARE(progressShown, behindProgress);
    }

    // A scale changed while a long run draws waits for the run: the run's steps are drawn anew
    // with the rest.
    void aNewScaleDuringARunWaitsForIt() {
        Form4 &f = walkToPlot(*shell);
        setAlfa0(*shell, "20000000");
        RasterSurface &raster = f.ui()->surface->raster();
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (shell->progressWindow() != nullptr) {
                watch.stop();
                raster.setDevicePixelRatio(2);
            }
        });
        watch.start();
        f.Form_Activate();
        QVERIFY(!watch.isActive());
        settle();
        QCOMPARE(raster.devicePixelRatio(), qreal(2));
        QVERIFY(f.ui()->surface->image() == replayed(f, 1000, qreal(2)));
    }

    // Drawing anew cancelled from its progress window leaves the old picture rescaled.
    void aCancelledDrawingAnewLeavesTheRescaledPicture() {
        Form4 &f = walkToPlot(*shell);
        const PlotRecord::Entry walked = f.record().entries().back();
        TransitionSetup longer = walked.run;
        longer.steps = 1000000000;
        shell->lesson().record.addTransition(walked.setting, longer, walked.colourIndex,
                                             std::nullopt);
        const EscOnProgress esc(*shell);
        RasterSurface &raster = f.ui()->surface->raster();
        raster.setDevicePixelRatio(1.5);
        const QImage rescaled = f.ui()->surface->image();
        QTRY_VERIFY_WITH_TIMEOUT(esc.pressed() && shell->progressWindow() == nullptr, 60000);
        settle();
        QCOMPARE(raster.devicePixelRatio(), qreal(1.5));
        QVERIFY(f.ui()->surface->image() == rescaled);
    }

    // A long run cancelled from its progress window is recorded as far as it went: its first
    // steps, which are what the screen shows.
    void aCancelledRunIsRecordedAsFarAsItWent() {
        Form4 &f = walkToPlot(*shell);
        setAlfa0(*shell, "1000000000");
        const EscOnProgress esc(*shell);
        f.Form_Activate();
        QVERIFY(esc.pressed());
        const PlotRecord::Entry &run = f.record().entries().back();
        QCOMPARE(run.kind, PlotRecord::Entry::Kind::Transition);
        QVERIFY(run.run.steps > 0 && run.run.steps < 1000000001);
        QVERIFY(run.plotted.has_value());
        QVERIFY(replayed(f, Form4::kParallelFrom) == f.ui()->surface->image());
    }

    // "Cancella e riprendi" forgets what was drawn before; the record stays a few entries long
    // whatever the steps.
    void clearingForgetsTheRecord() {
        Form4 &f = walkToPlot(*shell);
        f.Command4_Click();
        QCOMPARE(f.record().entries().size(), std::size_t(3));
        f.Command2_Click();
        QCOMPARE(f.record().entries().size(), std::size_t(2));
        QCOMPARE(f.record().entries().front().kind, PlotRecord::Entry::Kind::Figure);
        QVERIFY(replayed(f, UINT64_MAX) == f.ui()->surface->image());
    }

    // A cancelled drawing of the record says so, and stops without drawing the rest.
    void aCancelledDrawingIsNotTheRecord() {
        Form4 &f = walkToPlot(*shell);
        PlotRecord record;
        const PlotRecord::Entry &walked = f.record().entries().back();
        TransitionSetup longer = walked.run;
        longer.steps = 1000000000;
        record.addTransition(walked.setting, longer, walked.colourIndex, std::nullopt);
        record.addTransition(walked.setting, walked.run, walked.colourIndex, std::nullopt);
        RasterSurface again(RasterSurface::Memory::Retained, qRgb(255, 255, 255), qRgb(0, 0, 0));
        RecordDrawing drawing(
            record, again,
            [&](const SurfaceSetting &s) {
                again.setDevicePixelRatio(s.ratio);
                again.setSize(s.size);
            },
            1000);
        QCOMPARE(drawing.total(), longer.steps + walked.run.steps);
        drawing.start([&] {
            if (!drawing.finished() && drawing.done() > 0)
                drawing.cancel();
        });
        QTRY_VERIFY_WITH_TIMEOUT(drawing.finished(), 120000);
        QVERIFY(drawing.cancelled());
        QVERIFY(drawing.done() > 0 && drawing.done() < longer.steps);
    }
};

QTEST_MAIN(RecordTest)
#include "test_record.moc"
