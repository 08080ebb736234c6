// SPDX-License-Identifier: GPL-3.0-or-later
// Long runs of the transition curve: the repeated sum of the blend angle found in few operations,
// the picture of a run spread over the thread pool against the same run step by step, and a run
// cancelled from its progress window.
#include "app/process.h"
#include "app/shell.h"
#include "plot/repeatedsum.h"
#include "plot/runpool.h"
#include "plot/transitionrun.h"
#include "screens/form3.h"
#include "screens/form4.h"
#include "screens/progresswindow.h"
#include "support.h"
#include "surface/palette.h"
#include "surface/surfacewidget.h"
#include "walk.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

#include <sys/resource.h>

namespace {

double plainSum(double sum, double step, std::uint64_t count) {
    for (std::uint64_t k = 0; k < count; ++k)
        sum = sum + step;
    return sum;
}

const double kUlpOfOne = std::ldexp(1.0, -52);

// What a plot leaves: the picture, the colour index, the blend angle and the pen.
struct PlotState {
    QImage picture;
    qint16 colour = 0;
    double E1 = 0;
    int penWidth = 0;
};

// The test program, run again as its own child, walks to the plot with a large picture, then
// lets itself only a little more address space than it holds, and asks for more than that: a long
// run's buffers, a larger picture, on which it then draws. It prints the messages given, a line
// each. (A page that cannot be drawn is test_export's.)
constexpr char kShortChild[] = "--short-of-memory";
constexpr char kThreadsChild[] = "--threads-short";

// The address space the process holds, in bytes; 0 when it cannot be read.
qint64 addressSpace() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// From now on the process may hold only so many bytes more than it does.
bool limitAddressSpace(qint64 more) {
    const qint64 held = addressSpace();
    const rlim_t limit = static_cast<rlim_t>(held + more);
    const struct rlimit r = {limit, limit};
    return held > 0 && setrlimit(RLIMIT_AS, &r) == 0;
}

int shortOfMemoryChild(int argc, char **argv) {
    if (argc != 2)
        return 2;
    prepareProcess(); // the program's threads and arenas
    QApplication app(argc, argv);
    ShellFixture fixture;
    fixture.makeShell();
    Form4 &f = walkToPlot(*fixture.shell);
    RasterSurface &raster = f.ui()->surface->raster();
    raster.setSize(QSize(3000, 3000)); // 9 MB of picture, its keys would take 36 MB
    settle();
    if (!limitAddressSpace(12 * 1024 * 1024))
        return 77;
    f.AF0 = 1e9;
    f.CALCOLA(raster, true);
    raster.setSize(QSize(6000, 6000));
    settle();
    // Drawn at the new scale, on the picture that stayed: what falls outside it is left out.
    f.plot(raster);
    raster.wipe(QRegion(0, 0, 6000, 6000));
    for (const QString &text : fixture.messages->texts)
        std::printf("%s\n", text.toUtf8().constData());
    fixture.dropShell();
    return 0;
}

// A run of which the pool can start no worker thread, or only the one it already has: the address
// space left is far short of a thread's stack. Prints the pool's threads, the steps the run made
// and whether its picture is the steps' own in order.
int threadsShortChild(int argc, char **argv) {
    if (argc != 4)
        return 2;
    prepareProcess();
    QApplication app(argc, argv);
    ShellFixture fixture;
    fixture.makeShell();
    Form4 &f = walkToPlot(*fixture.shell);
    RasterSurface &surface = f.ui()->surface->raster();
    TransitionSetup setup;
    setup.curve = {f.P1,
                   f.Va,
                   f.Vb,
                   f.Vc,
                   f.Vd,
                   fixture.shell->lesson().OX.value(),
                   fixture.shell->lesson().OY.value(),
                   f.AF1,
                   f.DIF,
                   f.EDIF};
    setup.CX = f.CX;
    setup.CY = f.CY;
    setup.levelLines = true;
    const int threadsBefore = QByteArray(argv[2]).toInt();
    if (threadsBefore > 0) {
        // A short run starts the pool's threads, which stay.
        runPool().setMaxThreadCount(threadsBefore);
        setup.steps = 10;
        TransitionRun first(surface, setup, 3);
        first.start({});
        first.finishNow();
    }
    runPool().setMaxThreadCount(QByteArray(argv[3]).toInt());
    setup.steps = 300000;
    const QList<QRgb> table = surface.picture().colorTable();
    RasterSurface serial(RasterSurface::Memory::Retained, table[0], table[17]);
    serial.setSize(surface.size());
    for (RasterSurface *s : {&surface, &serial}) {
        fixture.shell->lesson().Miocolor = 4;
        s->clear();
        f.plot(*s);
    }
    const qint16 colour = 5;
    TransitionRun run(surface, setup, colour);
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return 77;
    const rlimit all = limit;
    limit.rlim_cur = static_cast<rlim_t>(addressSpace() + 256 * 1024);
    if (addressSpace() == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        return 77;
    run.start({});
    QElapsedTimer clock;
    clock.start();
    while (!run.finished() && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    setrlimit(RLIMIT_AS, &all);
    qint16 serialColour = colour;
    double E1 = 0;
    drawTransitionSteps(serial, setup, serialColour, E1);
    std::printf("threads %d\nsteps %llu\n%s\n", runPool().threadCount(),
                static_cast<unsigned long long>(run.outcome().steps),
                serial.picture() == surface.picture() && E1 == run.outcome().E1 ? "same"
                                                                                : "different");
    fixture.dropShell();
    return 0;
}

} // namespace

// This test run again as a child with the arguments: whether it could not limit its address space
// (status 77), whether it ended well, its standard error, and its output's lines.
struct ChildRun {
    bool unlimited = false, ended = false;
    QString err;
    QStringList out;
};
ChildRun runChild(const QStringList &arguments) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ChildRun run;
    if (!child.waitForFinished(120000)) {
        run.err = QStringLiteral("the child did not end within two minutes");
        return run;
    }
    run.unlimited = child.exitCode() == 77;
    run.ended = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    run.err = QString::fromUtf8(child.readAllStandardError());
    run.out = QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return run;
}

class LongRunTest : public QObject, public ShellFixture {
    Q_OBJECT

    RasterSurface &raster(Form4 &f) { return f.ui()->surface->raster(); }

    // The runs' pool as wide as asked (0: as it is) until the guard goes.
    static auto poolOfWidth(int threads) {
        RunPool &pool = runPool();
        const int before = pool.maxThreadCount();
        if (threads > 0)
            pool.setMaxThreadCount(threads);
        return qScopeGuard([&pool, before] { pool.setMaxThreadCount(before); });
    }

    // The activation's plot, then the transition curve with level lines when asked, from the
    // given colour index, with runs spread over the pool from the given number of steps on.
    PlotState plotWith(Form4 &f, qint16 colour, bool levelLines, std::uint64_t parallelFrom) {
        f.setParallelFrom(parallelFrom);
        shell->lesson().Miocolor = colour;
        raster(f).clear();
        f.plot(raster(f));
        if (levelLines)
            f.CALCOLA(raster(f), true);
        return {raster(f).picture().copy(), shell->lesson().Miocolor, f.E1, raster(f).penWidth()};
    }

private slots:
    void init() { makeShell(); }
    void cleanup() { dropShell(); }

    // Against plain repeated addition: from zero across many binades, ties that round to even,
    // the top of a binade, steps too small to move the sum, and sums that are not finite.
    void repeatedSumIsPlainAddition_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("step");
        QTest::addColumn<qulonglong>("count");
        const qulonglong million = 1000000;
        for (double alfa0 : {90.0, 3.0, 7.0, 1e6, 1e7 + 1, 123456.789, 0.3})
            QTest::addRow("90/%g from 0", alfa0) << 0.0 << 90 / alfa0 << million;
        QTest::newRow("tie, even start, odd m") << 1.0 << 1.5 * kUlpOfOne << million;
        QTest::newRow("tie, even start, even m") << 1.0 << 2.5 * kUlpOfOne << million;
        QTest::newRow("tie, odd start") << 1.0 + kUlpOfOne << 1.5 * kUlpOfOne << million;
        QTest::newRow("tie below one unit") << 1.0 + kUlpOfOne << 0.5 * kUlpOfOne << qulonglong(10);
        QTest::newRow("across the top of a binade")
            << 2.0 - 1000 * kUlpOfOne << 3.3 * kUlpOfOne << million;
        QTest::newRow("tie across the top") << 2.0 - 7 * kUlpOfOne << 1.5 * kUlpOfOne << million;
        QTest::newRow("step below half a unit") << 64.0 << 1e-20 << million;
        QTest::newRow("step larger than the sum") << 1e-10 << 3.0 << million;
        QTest::newRow("huge sum") << 1e300 << 7e290 << million;
        QTest::newRow("negative step") << 1.0 << -1e-7 << million;
        QTest::newRow("subnormal start") << 1e-320 << 1e-321 << million;
        QTest::newRow("zero step") << 5.0 << 0.0 << million;
        QTest::newRow("infinite step") << 0.0 << std::numeric_limits<double>::infinity() << million;
        QTest::newRow("not a number") << std::nan("") << 1.0 << million;
    }
    void repeatedSumIsPlainAddition() {
        QFETCH(double, start);
        QFETCH(double, step);
        QFETCH(qulonglong, count);
        for (std::uint64_t n : {std::uint64_t(0), std::uint64_t(1), std::uint64_t(2),
                                std::uint64_t(count / 3 + 1), std::uint64_t(count)}) {
            const double plain = plainSum(start, step, n);
            const double fast = repeatedSum(start, step, n);
            if (std::isnan(plain))
                QVERIFY2(std::isnan(fast), qPrintable(QString::number(n)));
            else
                QVERIFY2(fast == plain, qPrintable(QStringLiteral("after %1: %2, not %3")
                                                       .arg(n)
                                                       .arg(fast, 0, 'g', 17)
                                                       .arg(plain, 0, 'g', 17)));
        }
        // The sum is also the same when found in pieces, as the chunks of a run find it.
        double pieces = start;
        for (std::uint64_t done = 0; done < count;) {
            const std::uint64_t piece = std::min<std::uint64_t>(32768, count - done);
            pieces = repeatedSum(pieces, step, piece);
            done += piece;
        }
        const double plain = plainSum(start, step, count);
        QVERIFY(std::isnan(plain) ? std::isnan(pieces) : pieces == plain);
    }

    void stepCountStopsAtTheCounterLimit() {
        QCOMPARE(transitionSteps(-10), std::uint64_t(0));
        QCOMPARE(transitionSteps(0), std::uint64_t(1));
        QCOMPARE(transitionSteps(0.5), std::uint64_t(1));
        QCOMPARE(transitionSteps(90.7), std::uint64_t(91));
        QCOMPARE(transitionSteps(1e17), (std::uint64_t(1) << 53) + 1);
        QCOMPARE(transitionSteps(std::numeric_limits<double>::infinity()),
                 (std::uint64_t(1) << 53) + 1);
        QCOMPARE(transitionSteps(std::nan("")), std::uint64_t(0));
    }

    // The same plot step by step and spread over the pool, pixel for pixel, with the colour index,
    // the blend angle and the pen it leaves.
    void parallelPictureIsTheSerialOne_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("levelLines");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("threads"); // 0: as many as the pool has
        const QStringList longer = {"20", "10", "10", "5", "300000", "145", "270"};
        const QStringList clipped = {"120", "90", "10", "5", "200000", "0", "720"};
        QTest::newRow("points") << longer << false << 0 << 0;
        QTest::newRow("level lines") << longer << true << 3 << 0;
        QTest::newRow("colour index wraps") << longer << true << 12 << 0;
        QTest::newRow("points, colour index wraps") << longer << false << 12 << 0;
        QTest::newRow("clipped, level lines") << clipped << true << 5 << 0;
        QTest::newRow("nothing plotted")
            << QStringList{"1000", "1000", "1000", "1000", "100000", "0", "90"} << true << 13 << 0;
        QTest::newRow("a few steps, one chunk")
            << QStringList{"20", "10", "10", "5", "90", "145", "270"} << true << 2 << 0;
        QTest::newRow("fractional, one million")
            << QStringList{"25", "10", "8", "16", "1000000,5", "-30", "400"} << true << 7 << 0;
        // Thousands of steps on one pixel before the point moves on: the run's first point, in
        // a colour of its own, is drawn over at once.
        QTest::newRow("one point again and again, colour index wraps")
            << QStringList{"0", "0", "0", "0", "1000000", "145", "270"} << false << 12 << 0;
        QTest::newRow("one worker, points") << longer << false << 0 << 1;
        QTest::newRow("one worker, clipped, level lines") << clipped << true << 5 << 1;
    }
    void parallelPictureIsTheSerialOne() {
        QFETCH(QStringList, values);
        QFETCH(bool, levelLines);
        QFETCH(int, colour);
        QFETCH(int, threads);
        const auto restore = poolOfWidth(threads);
        Form4 &f = walkToPlot(*shell, values);
        QVERIFY(f.ui() != nullptr);
        f.ui()->resize(1100, 800);
        settle();
        const auto never = std::numeric_limits<std::uint64_t>::max();
        const PlotState serial = plotWith(f, static_cast<qint16>(colour), levelLines, never);
        const PlotState parallel = plotWith(f, static_cast<qint16>(colour), levelLines, 0);
        QVERIFY(serial.picture == parallel.picture);
        QCOMPARE(parallel.colour, serial.colour);
        QCOMPARE(parallel.E1, serial.E1);
        QCOMPARE(parallel.penWidth, serial.penWidth);
        QVERIFY(messages->texts.isEmpty());
    }

    // On a screen scaled to 150 or 200 %, the pool draws the same device pixels as the steps in
    // order: dots and level lines at the ratio's widths, the dotted pattern at its scale.
    void parallelPictureAtADevicePixelRatio_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("threads"); // 0: as many as the pool has
        const QStringList clipped = {"120", "90", "10", "5", "200000", "0", "720"};
        QTest::newRow("200 %") << 2.0 << QStringList{"20", "10", "10", "5", "300000", "145", "270"}
                               << 0;
        QTest::newRow("150 %, clipped") << 1.5 << clipped << 0;
        QTest::newRow("150 %, clipped, one worker") << 1.5 << clipped << 1;
    }
    void parallelPictureAtADevicePixelRatio() {
        QFETCH(double, ratio);
        QFETCH(QStringList, values);
        QFETCH(int, threads);
        const auto restore = poolOfWidth(threads);
        Form4 &f = walkToPlot(*shell, values);
        f.ui()->resize(1100, 800);
        settle();
        raster(f).setDevicePixelRatio(ratio);
        const QSize device = raster(f).deviceSize();
        QCOMPARE(device, QSize(qRound(1100 * ratio), qRound(800 * ratio)));
        const auto never = std::numeric_limits<std::uint64_t>::max();
        const PlotState serial = plotWith(f, 3, true, never);
        const PlotState parallel = plotWith(f, 3, true, 0);
        QCOMPARE(raster(f).deviceSize(), device);
        QVERIFY(serial.picture == parallel.picture);
        QCOMPARE(parallel.colour, serial.colour);
        QCOMPARE(parallel.E1, serial.E1);
        QVERIFY(countColour(parallel.picture, paletteColour(serial.colour + 2)) > 10000); // lines

        // A run draws from the geometry it began with: a new ratio waits for its end.
        TransitionSetup setup;
        setup.steps = 1;
        {
            TransitionRun run(raster(f), setup, 3);
            raster(f).setDevicePixelRatio(1);
            QCOMPARE(raster(f).devicePixelRatio(), ratio);
        }
        QCOMPARE(raster(f).devicePixelRatio(), 1.0);
        QCOMPARE(raster(f).deviceSize(), QSize(1100, 800));
    }

    // A chunk of a run spread over the pool gets its pass of level lines exactly when one of its
    // points has a level line, whatever the run plotted before it.
    void chunkHasALevelLineAsTheRuleSays() {
        const TransitionRule rule(5, true);
        for (std::uint64_t before = 0; before < 10; ++before) {
            for (std::uint64_t count = 0; count <= 11; ++count) {
                std::int64_t first = -1;
                for (std::uint64_t n = before; n < before + count && first < 0; ++n)
                    if (rule.hasLine(n))
                        first = static_cast<std::int64_t>(n - before);
                const std::size_t firstLine = TransitionRule::firstLineAfter(before);
                QCOMPARE(count > firstLine, first >= 0);
                if (first >= 0)
                    QCOMPARE(static_cast<std::size_t>(first), firstLine);
            }
        }
    }

    // What a run leaves when it ends just before, at and after a level line, or plots nothing:
    // the same colour index and pen step by step and spread over the pool.
    void runLeavesColourAndPen_data() {
        QTest::addColumn<int>("plotted");
        QTest::addColumn<bool>("levelLines");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("colourAfter");
        QTest::addColumn<int>("penAfter"); // 0: as it was
        QTest::newRow("nothing plotted") << 0 << true << 13 << 13 << 0;
        QTest::newRow("before the fifth point") << 4 << true << 13 << 1 << 3;
        QTest::newRow("at the fifth point") << 5 << true << 13 << 1 << 1;
        QTest::newRow("after the fifth point") << 6 << true << 12 << 12 << 3;
        QTest::newRow("at the tenth point") << 10 << true << 2 << 2 << 1;
        QTest::newRow("fifth point, no level lines") << 5 << false << 2 << 2 << 3;
    }
    void runLeavesColourAndPen() {
        QFETCH(int, plotted);
        QFETCH(bool, levelLines);
        QFETCH(int, colour);
        QFETCH(int, colourAfter);
        QFETCH(int, penAfter);
        Form4 &f = walkToPlot(*shell);
        const int penBefore = 7; // neither the point's pen nor the line's
        for (const auto parallelFrom :
             {std::numeric_limits<std::uint64_t>::max(), std::uint64_t(0)}) {
            f.setParallelFrom(parallelFrom);
            f.AF0 = plotted - 1; // every step of the default curve is plotted
            shell->lesson().Miocolor = static_cast<qint16>(colour - 1); // CALCOLA moves it on
            raster(f).clear();
            raster(f).setPenWidth(penBefore);
            f.CALCOLA(raster(f), levelLines);
            QCOMPARE(shell->lesson().Miocolor, qint16(colourAfter));
            QCOMPARE(raster(f).penWidth(), penAfter == 0 ? penBefore : penAfter);
            QCOMPARE(countColour(raster(f).image(), paletteColour(colour + 1)) > 0, plotted > 0);
        }
        QVERIFY(messages->texts.isEmpty());
    }

    // Form4 made larger while a long run goes on: every step is drawn at the scale and in the
    // picture size the run began with, pixel for pixel the serial drawing of the same steps, and
    // the retained picture grows with the window as it always does. The run is driven here so
    // that the window grows between two of its drawings, and is cancelled only after a drawing
    // begun at the new size.
    void resizedRunKeepsItsScale_data() {
        QTest::addColumn<bool>("levelLines");
        QTest::addColumn<int>("workers");
        QTest::newRow("points") << false << 2;
        QTest::newRow("level lines") << true << 2;
        QTest::newRow("level lines, one worker") << true << 1;
    }
    void resizedRunKeepsItsScale() {
        QFETCH(bool, levelLines);
        QFETCH(int, workers);
        // On two threads the serial drawing to compare with takes about as long as the run.
        const auto restore = poolOfWidth(workers);

        Form4 &f = walkToPlot(*shell);
        f.ui()->resize(1100, 800);
        settle();
        RasterSurface &surface = raster(f);
        const QSize before = surface.size();
        const QList<QRgb> table = surface.picture().colorTable();
        RasterSurface serial(RasterSurface::Memory::Retained, table[0], table[17]);
        serial.setSize(before);
        for (RasterSurface *s : {&surface, &serial}) {
            shell->lesson().Miocolor = 4;
            s->clear();
            f.plot(*s);
        }
        QVERIFY(serial.picture() == surface.picture());

        f.AF0 = 1e9; // far more steps than the run makes before it is cancelled
        f.DIF = (f.AFn - f.AF1) / f.AF0;
        f.EDIF = 90 / f.AF0;
        TransitionSetup setup;
        setup.curve = {
            f.P1,  f.Va,  f.Vb,  f.Vc, f.Vd, shell->lesson().OX.value(), shell->lesson().OY.value(),
            f.AF1, f.DIF, f.EDIF};
        setup.CX = f.CX;
        setup.CY = f.CY;
        setup.steps = transitionSteps(f.AF0);
        setup.levelLines = levelLines;
        const qint16 colour = 6;

        const QSize larger(1500, 1000);
        TransitionRun run(surface, setup, colour);
        int drawings = 0, drawnAtLarger = -1;
        run.start([&] {
            if (run.finished())
                return;
            ++drawings;
            // The next drawing began just before this call, at the size seen here.
            if (drawnAtLarger < 0 && surface.size() != before)
                drawnAtLarger = drawings + 1;
            if (drawings == 1)
                f.ui()->resize(larger);
            if (drawnAtLarger > 0 && drawings >= drawnAtLarger)
                run.cancel();
        });
        QTRY_VERIFY_WITH_TIMEOUT(run.finished(), 120000);
        QVERIFY(drawnAtLarger > 0);
        QVERIFY(run.outcome().steps < setup.steps);
        QVERIFY(surface.size().width() > before.width());
        QCOMPARE(surface.picture().size(), surface.size());

        qint16 serialColour = colour;
        double E1 = 0;
        setup.steps = run.outcome().steps;
        drawTransitionSteps(serial, setup, serialColour, E1);
        QCOMPARE(E1, run.outcome().E1);
        serial.setSize(surface.size()); // grows blank beyond what was drawn
        QVERIFY(serial.picture() == surface.picture());
        QVERIFY(messages->texts.isEmpty());
    }

    // Esc on the progress window: the run stops, what it drew stays and is what its first steps
    // draw, the colour index and the blend angle are what those steps left; a click on the screen
    // meanwhile, and a close, were dropped. The screens show a busy pointer meanwhile.
    void cancelledRunKeepsItsFirstSteps() {
        Form4 &f = walkToPlot(*shell);
        RasterSurface &surface = raster(f);
        f.AF0 = 1e9;
        surface.clear();
        shell->lesson().Miocolor = 12;
        bool closed = true;
        bool busyScreen = false, arrowOnProgress = false;
        const EscOnProgress esc(*shell, [&](ProgressWindow &progress) {
            busyScreen = f.ui()->cursor().shape() == Qt::WaitCursor &&
                         shell->form3().window()->cursor().shape() == Qt::WaitCursor;
            arrowOnProgress = progress.cursor().shape() == Qt::ArrowCursor;
            QTest::mouseClick(f.ui()->Command4, Qt::LeftButton);
            closed = f.ui()->close();
        });
        f.CALCOLA(surface, true);
        QVERIFY(esc.pressed());
        QVERIFY(busyScreen);
        QVERIFY(arrowOnProgress);
        QCOMPARE(f.ui()->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!closed);
        QVERIFY(f.ui()->isVisible());
        QVERIFY(shell->progressWindow() == nullptr);
        const QImage cancelled = surface.picture().copy();

        // The run's first steps, one by one, on a blank picture.
        std::uint64_t done = 0;
        {
            // The steps drawn: E1 is the sum of that many EDIF.
            const std::uint64_t total = transitionSteps(f.AF0);
            // Find the count whose sum is E1: it grows strictly with the steps here.
            std::uint64_t low = 0, high = total;
            while (low < high) {
                const std::uint64_t mid = low + (high - low) / 2;
                if (repeatedSum(0, f.EDIF, mid) < f.E1)
                    low = mid + 1;
                else
                    high = mid;
            }
            done = low;
            QVERIFY(done > 0 && done < total);
            QCOMPARE(repeatedSum(0, f.EDIF, done), f.E1);
        }
        surface.clear();
        TransitionSetup setup;
        setup.curve = {
            f.P1,  f.Va,  f.Vb,  f.Vc, f.Vd, shell->lesson().OX.value(), shell->lesson().OY.value(),
            f.AF1, f.DIF, f.EDIF};
        setup.CX = f.CX;
        setup.CY = f.CY;
        setup.steps = done;
        setup.levelLines = true;
        qint16 colour = 13;
        double E1 = 0;
        drawTransitionSteps(surface, setup, colour, E1);
        QVERIFY(surface.picture() == cancelled);
        QCOMPARE(shell->lesson().Miocolor, colour);
        QCOMPARE(E1, f.E1);
        QVERIFY(countColour(surface.image(), paletteColour(2)) > 100);
        QVERIFY(messages->texts.isEmpty());
    }

    // With no address space left for its buffers, a long run draws nothing and says so; the
    // program goes on, and the same run with its memory back draws.
    void runWithoutMemoryIsTold() {
        Form4 &f = walkToPlot(*shell);
        RasterSurface &surface = raster(f);
        f.AF0 = 1e6;
        surface.clear();
        const QImage blank = surface.picture().copy();
        rlimit limit{};
        QVERIFY(getrlimit(RLIMIT_AS, &limit) == 0);
        const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_AS, &limit); });
        // What the process has mapped now, and a megabyte more: far short of a run's buffers.
        QFile statm(QStringLiteral("/proc/self/statm"));
        QVERIFY(statm.open(QIODevice::ReadOnly));
        const rlim_t mapped = statm.readAll().split(' ').value(0).toULongLong() *
                              static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        rlimit tight = limit;
        tight.rlim_cur = mapped + (1 << 20);
        QVERIFY(setrlimit(RLIMIT_AS, &tight) == 0);
        f.CALCOLA(surface, true);
        QVERIFY(setrlimit(RLIMIT_AS, &limit) == 0);
        QCOMPARE(messages->texts, QStringList{Form4::kNoMemoryMessage});
        QVERIFY(surface.picture() == blank);
        QCOMPARE(f.E1, 0.0);

        f.CALCOLA(surface, true);
        QCOMPARE(messages->texts.size(), 1);
        QVERIFY(surface.picture() != blank);
    }

    void progressWindowSaysHowLong_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("one second") << 0.4 << "circa 1 secondo";
        QTest::newRow("seconds") << 95.2 << "circa 96 secondi";
        QTest::newRow("minutes") << 1000.0 << "circa 17 minuti";
        QTest::newRow("hours") << 30000.0 << "circa 8 ore";
        QTest::newRow("days") << 40.0 * 86400 << "circa 40 giorni";
        QTest::newRow("years") << 3e9 << "circa 95 anni";
        QTest::newRow("2^53 steps at 5 ns") << std::ldexp(5e-9, 53) << "circa 521 giorni";
        QTest::newRow("no digit grouping") << 1e12 << "circa 31688 anni";
    }
    void progressWindowSaysHowLong() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(ProgressWindow::roughDuration(seconds), text);
    }

    // The steps are written as a field takes them, without digit grouping.
    void progressWindowCountsSteps() {
        ProgressWindow progress(nullptr, Form4::kRunText, 1000000001);
        progress.setDone(53903360);
        QStringList texts;
        for (const QLabel *label : progress.findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(QStringLiteral("Passi: 53903360 di 1000000001")),
                 qPrintable(texts.join(QLatin1Char('|'))));
    }

    void timeLeftAtThePaceSoFar() {
        QVERIFY(!ProgressWindow::secondsLeft(0, 100, 5));
        QVERIFY(!ProgressWindow::secondsLeft(10, 100, 0.1));
        QCOMPARE(*ProgressWindow::secondsLeft(25, 100, 2), 6.0);
        QCOMPARE(*ProgressWindow::secondsLeft(100, 100, 2), 0.0);
    }

    // Where memory runs out, what the program asked for itself is refused with a message, and the
    // program goes on: a long run's buffers (nothing drawn), a larger picture (the one there is
    // stays, and takes what is drawn at the new scale that falls on it).
    void shortOfMemoryIsTold() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer holds terabytes of address space and stops at a refused malloc");
#endif
        const ChildRun child = runChild({QString::fromLatin1(kShortChild)});
        if (child.unlimited)
            QSKIP("the address space could not be limited here");
        QVERIFY2(child.ended, qPrintable(child.err.right(2000)));
        const QStringList &out = child.out;
        QCOMPARE(out.size(), 2);
        QVERIFY2(out[0].startsWith(QStringLiteral("Memoria insufficiente per tracciare la curva")),
                 qPrintable(out[0]));
        QCOMPARE(out[1], Screen::kPictureShortMessage);
    }

    // Worker threads that cannot be started: the run goes on with the one the pool kept from an
    // earlier run, or with none on this thread, and ends with every step drawn as in order.
    void runWithoutThreadsGoesOn_data() {
        QTest::addColumn<int>("threadsBefore");
        QTest::addColumn<int>("workers");
        QTest::newRow("no thread") << 0 << 4;
        QTest::newRow("no thread, one worker") << 0 << 1;
        QTest::newRow("one thread kept") << 1 << 4;
    }
    void runWithoutThreadsGoesOn() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer holds terabytes of address space and stops at a refused malloc");
#endif
        QFETCH(int, threadsBefore);
        QFETCH(int, workers);
        const ChildRun child = runChild({QString::fromLatin1(kThreadsChild),
                                         QString::number(threadsBefore), QString::number(workers)});
        if (child.unlimited)
            QSKIP("the address space could not be limited here");
        QVERIFY2(child.ended, qPrintable(child.err.right(2000)));
        QCOMPARE(child.out, (QStringList{QStringLiteral("threads %1").arg(threadsBefore),
                                         QStringLiteral("steps 300000"), QStringLiteral("same")}));
    }
};

int main(int argc, char **argv) {
    if (argc > 1 && qstrcmp(argv[1], kShortChild) == 0)
        return shortOfMemoryChild(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kThreadsChild) == 0)
        return threadsShortChild(argc, argv);
    QApplication app(argc, argv);
    LongRunTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_longrun.moc"
