// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the plots, measured against the cost of their own arithmetic. Every figure is the
// median of at least five samples, with the spread of the samples (lowest to highest) after it.
//
//   1. floor: the transition loop's arithmetic alone, no drawing (default parameters,
//      ALFA0 = 1 000 000), the same loop (forEachPlotted) that every drawing of a run goes through;
//   2. CALCOLA on a 1920 x 1080 retained surface, without level lines, step by step on one
//      core, as every plot of up to Form4::kParallelFrom steps is drawn;
//   3. the same with level lines;
//   4. and 5. the same two as the program draws these 1e6 steps: spread over the thread pool;
//   6. a whole default activation of Form4 (axes, ellipses, curve);
//   7. "Cancella e riprendi" on the maximized plot: clear and the default plot again;
//   8. an activation of Form2 (axes and 3600 points, twice);
//   9. the default plot's record drawn again for an A4 landscape page at 300 dpi (the figure
//      3224 pixels across), then the whole PDF file saved, and its SVG drawing saved.
//
// After them, once: SVG drawings of growing size, from 10,000 to 400,000 points, with their
// size, the time to write them, and the time Qt's SVG renderer takes to load and to draw them,
// which is how the limit on the shapes of an SVG drawing was chosen.
//
// Then the ratios 2 / 1, 3 / 1 (one core against one core) and 4 / 1, 5 / 1 (the pool against
// one core), sample by sample, and those of long runs: whole CALCOLA runs of 1e8 steps as the
// program makes them (spread over the cores, with the progress window's event loop), without and
// with level lines, over the floor of the cores they run on: the same arithmetic on all of those
// cores at once, in ns a step of one core (their harmonic mean), so that the floor over the cores
// is what the cores can do together. Where the cores share the hardware under them, as a virtual
// machine's do, one core alone may run the arithmetic much faster than each of them does while
// all work, and faster or slower from one sample to the next, by the core it falls on and the
// moment: the ratios over one core's floor are given too. Each long run is made in a child
// process of this program pinned to its cores (sched_setaffinity), its thread pool as wide: on all
// the cores this process may use at 1920 x 1080, at 3840 x 2160 and at 3840 x 2160 on a desktop
// scaled to 200 %, and the scaling table on 1, 2, 4, 8 and all cores (shorter runs on fewer cores,
// 1e8 steps times the share of the cores). Last, the PDF file of a 1e8-step plot, whose page
// draws the run again at 300 dpi.

#include "app/process.h"
#include "app/shell.h"
#include "export/formats.h"
#include "plot/bounds.h"
#include "plot/plotrecord.h"
#include "plot/runpool.h"
#include "plot/transition.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "screens/form4.h"
#include "screens/lesson.h"
#include "screens/messagebox.h"
#include "surface/surfacewidget.h"
#include "surface/vectorsurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtMath>

#include <QProcess>

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kSteps = 1000000;

class SilentMessages : public MessageBox {
public:
    void show(const QString &) override {}
};

// The program walked to its plot screen with the default values and ALFA0 as given.
struct Program {
    SilentMessages messages;
    Shell shell{messages, [] {}};

    explicit Program(const QString &alfa0, QSize size = QSize(1920, 1080)) {
        shell.showScreen(ScreenId::Form2);
        QCoreApplication::processEvents();
        shell.form2().ui()->HScroll1->setValue(2);
        shell.showScreen(ScreenId::Form3);
        QCoreApplication::processEvents();
        shell.form3().ui()->Text6->setText(alfa0);
        shell.form3().Command2_Click();
        QCoreApplication::processEvents();
        form4().ui()->resize(size);
        form4().ui()->surface->resize(size);
        form4().plot(form4().ui()->surface->raster());
    }
    Form4 &form4() { return shell.form4(); }
};

// Made in main, after the application, and gone before it.
std::unique_ptr<Program> gMillion;
std::unique_ptr<Program> gDefault;

Program &million() {
    return *gMillion;
}

// A run's setup as CALCOLA makes it from the screen's values.
TransitionSetup setupOf(Form4 &f, std::uint64_t steps, bool levelLines) {
    TransitionSetup setup;
    setup.curve = {f.P1,  f.Va,  f.Vb,  f.Vc, f.Vd, f.lesson().OX.value(), f.lesson().OY.value(),
                   f.AF1, f.DIF, f.EDIF};
    setup.CX = f.CX;
    setup.CY = f.CY;
    setup.steps = steps;
    setup.levelLines = levelLines;
    return setup;
}

// The arithmetic of the steps alone, on this thread: the loop every drawing goes through, with
// the points it hands on summed rather than drawn, so that none of them is left out.
std::uint64_t arithmetic(const TransitionSetup &setup) {
    double E1 = 0;
    std::uint64_t plotted = 0;
    float sum = 0;
    forEachPlotted(setup, 0, setup.steps, E1,
                   [&](std::uint64_t, const TransitionPoint &, float x, float y) {
                       ++plotted;
                       sum += x + y;
                   });
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(E1);
    return plotted;
}

void floor_arithmetic(benchmark::State &state) {
    Form4 &f = million().form4();
    const TransitionSetup setup = setupOf(f, transitionSteps(kSteps), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(arithmetic(setup));
    state.counters["steps"] = kSteps + 1;
}

// CALCOLA on one core, or spread over the pool as the program spreads runs this long.
void calcola(benchmark::State &state, bool levelLines, bool parallel) {
    Form4 &f = million().form4();
    RasterSurface &surface = f.ui()->surface->raster();
    f.setParallelFrom(parallel ? Form4::kParallelFrom : std::numeric_limits<std::uint64_t>::max());
    for (auto _ : state) {
        f.CALCOLA(surface, levelLines);
        benchmark::ClobberMemory();
    }
    f.setParallelFrom(Form4::kParallelFrom);
    state.counters["steps"] = kSteps + 1;
}

void calcola_points(benchmark::State &state) {
    calcola(state, false, false);
}
void calcola_levels(benchmark::State &state) {
    calcola(state, true, false);
}
void calcola_parallel_points(benchmark::State &state) {
    calcola(state, false, true);
}
void calcola_parallel_levels(benchmark::State &state) {
    calcola(state, true, true);
}

void form4_activation(benchmark::State &state) {
    Form4 &f = gDefault->form4();
    for (auto _ : state) {
        f.plot(f.ui()->surface->raster());
        benchmark::ClobberMemory();
    }
}

// "Cancella e riprendi": the maximized picture cleared and the default plot drawn again.
void form4_replot(benchmark::State &state) {
    Form4 &f = gDefault->form4();
    for (auto _ : state) {
        f.ui()->surface->raster().clear();
        f.plot(f.ui()->surface->raster());
        benchmark::ClobberMemory();
    }
}

void form2_activation(benchmark::State &state) {
    Form2 &f = million().shell.form2();
    for (auto _ : state) {
        f.activate(f.ui()->surface->raster());
        benchmark::ClobberMemory();
    }
}

// The default record on an A4 landscape page at 300 dpi: 273 mm across between the margins, the
// figure in the screen's proportions, at a pixel ratio of 300 / 96.
void record_page_a4_300dpi(benchmark::State &state) {
    Form4 &f = gDefault->form4();
    f.Command2_Click(); // the default plot alone, not those piled up by the benchmarks before
    const RasterSurface &screen = f.ui()->surface->raster();
    const int across = qRound(273 / 25.4 * 300);
    const qreal ratio = 300.0 / 96;
    const QSize logical(qCeil(across / ratio),
                        qCeil(across * screen.size().height() / screen.size().width() / ratio));
    const double kx = double(logical.width()) / screen.size().width();
    const double ky = double(logical.height()) / screen.size().height();
    for (auto _ : state) {
        RasterSurface page(RasterSurface::Memory::Retained, qRgb(255, 255, 255),
                           screen.foreground());
        page.setDevicePixelRatio(ratio);
        RecordDrawing drawing(
            f.record(), page,
            [&](const SurfaceSetting &s) {
                page.setSize(QSize(qRound(s.size.width() * kx), qRound(s.size.height() * ky)));
            },
            Form4::kParallelFrom);
        drawing.start([] {});
        page.setSize(logical);
        benchmark::DoNotOptimize(page.image());
    }
    state.counters["entries"] = static_cast<double>(f.record().entries().size());
}

void saveDefault(benchmark::State &state, const char *name) {
    Form4 &f = gDefault->form4();
    f.Command2_Click();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    for (auto _ : state) {
        if (!f.saveFigure(path))
            state.SkipWithError("not saved");
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
void pdf_a4_300dpi(benchmark::State &state) {
    saveDefault(state, "figura.pdf");
}
void svg_default(benchmark::State &state) {
    saveDefault(state, "figura.svg");
}

// The plot's record as the SVG drawing's shapes, whatever their number.
class RecordShapes final : public FigureExport::Figure {
public:
    explicit RecordShapes(Form4 &f) : f_(f), screen_(f.ui()->surface->raster()) {}
    QImage screen() const override { return screen_.image(); }
    QSize extent() const override { return screen_.size(); }
    std::optional<QImage> page(QSize, double) override { return std::nullopt; }
    std::uint64_t shapes(std::uint64_t enough) const override { return f_.record().shapes(enough); }
    void paintShapes(QPainter &painter) const override {
        VectorSurface shapes(painter, screen_.foreground(), QRectF(QPointF(), screen_.size()));
        drawRecord(f_.record(), shapes, [&](const SurfaceSetting &s) { shapes.setSize(s.size); });
    }
    QString caption() const override { return f_.figureCaption(); }

private:
    Form4 &f_;
    const RasterSurface &screen_;
};

// Seven samples of each: on a shared machine their median, beside their spread, is what a run
// costs.
constexpr int kRepetitions = 7;
BENCHMARK(floor_arithmetic)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(kRepetitions);
BENCHMARK(calcola_points)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(kRepetitions);
BENCHMARK(calcola_levels)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(kRepetitions);
BENCHMARK(calcola_parallel_points)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3)
    ->Repetitions(kRepetitions);
BENCHMARK(calcola_parallel_levels)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3)
    ->Repetitions(kRepetitions);
BENCHMARK(form4_activation)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(form4_replot)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(form2_activation)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(record_page_a4_300dpi)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(pdf_a4_300dpi)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(svg_default)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Samples and what they come to: the median and the lowest and highest.
struct Samples {
    std::vector<double> values;

    bool empty() const { return values.empty(); }
    double median() const {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double low() const { return *std::min_element(values.begin(), values.end()); }
    double high() const { return *std::max_element(values.begin(), values.end()); }
    // Sample by sample over another's (both taken in the same order).
    Samples over(const Samples &other) const {
        Samples ratio;
        for (std::size_t k = 0; k < std::min(values.size(), other.values.size()); ++k)
            ratio.values.push_back(values[k] / other.values[k]);
        return ratio;
    }
    Samples times(double factor) const {
        Samples scaled = *this;
        for (double &v : scaled.values)
            v *= factor;
        return scaled;
    }
    // "median (low-high, n samples)"
    std::string text(const char *format) const {
        char m[64], l[64], h[64], line[256];
        std::snprintf(m, sizeof m, format, median());
        std::snprintf(l, sizeof l, format, low());
        std::snprintf(h, sizeof h, format, high());
        std::snprintf(line, sizeof line, "%s (%s-%s, %zu samples)", m, l, h, values.size());
        return line;
    }
};

// Keeps each repetition's time per iteration, in nanoseconds.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name().substr(0, run.benchmark_name().find('/'));
            nanoseconds[name].values.push_back(run.real_accumulated_time * 1e9 /
                                               static_cast<double>(run.iterations));
        }
    }
    std::map<std::string, Samples> nanoseconds;
};

// A whole long run, in ns a step, and the longest the event loop was held meanwhile: the longest
// gap between the ticks of a timer that asks to run every millisecond.
struct LongRun {
    double nsPerStep = 0;
    double longestStallMs = 0;
};

LongRun longRun(Form4 &f, bool levelLines) {
    RasterSurface &surface = f.ui()->surface->raster();
    surface.clear();
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    tick.start();
    sinceTick.start();
    QElapsedTimer clock;
    clock.start();
    f.CALCOLA(surface, levelLines);
    const double ns = static_cast<double>(clock.nsecsElapsed());
    longest = std::max(longest, sinceTick.nsecsElapsed());
    return {ns / static_cast<double>(transitionSteps(f.AF0)), static_cast<double>(longest) / 1e6};
}

// The CPUs this process may run on.
std::vector<int> allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                cpus.push_back(c);
    }
    return cpus;
}

// The arithmetic of the setup's steps on this thread, in ns a step.
double nsPerStep(const TransitionSetup &setup) {
    QElapsedTimer clock;
    clock.start();
    benchmark::DoNotOptimize(arithmetic(setup));
    return static_cast<double>(clock.nsecsElapsed()) / static_cast<double>(setup.steps);
}

// The arithmetic of a run's steps on this thread, in ns a step.
double floorOf(Form4 &f, std::uint64_t steps) {
    return nsPerStep(setupOf(f, steps, false));
}

// The same arithmetic on every core this process may use at once, a thread pinned to each, in ns
// a step of one core: the cores' harmonic mean, so that it over the cores is what they do
// together, the machine's limit for the steps while all its cores are busy. Where the cores share
// what they run on (a virtual machine's, say), each of them is slower while the others work.
double floorOnAllCores(Form4 &f, std::uint64_t steps) {
    const TransitionSetup setup = setupOf(f, steps, false);
    const std::vector<int> cpus = allowedCpus();
    std::vector<double> ns(cpus.size(), 0);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (std::size_t k = 0; k < cpus.size(); ++k) {
        threads.emplace_back([&, k] {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(cpus[k], &set);
            pthread_setaffinity_np(pthread_self(), sizeof set, &set);
            // All begin together: none runs alone while the others start.
            ready.fetch_add(1);
            while (ready.load() < static_cast<int>(cpus.size()))
                std::this_thread::yield();
            ns[k] = nsPerStep(setup);
        });
    }
    for (std::thread &t : threads)
        t.join();
    double rate = 0; // steps a nanosecond, all the cores together
    for (double v : ns)
        rate += 1 / v;
    return static_cast<double>(cpus.size()) / rate;
}

// What one child process measures: on the cores it is pinned to, with as many threads in the
// pool, a plot screen of the given logical size (on a desktop scaled as QT_SCALE_FACTOR says) and
// long runs of the given steps. Each sample is the run without and with level lines, between the
// floors on one core and on all of them, one line each.
struct LongRunsAsked {
    int cores = 1;
    QSize size;
    std::uint64_t steps = 0;
    int samples = 5;
};

constexpr const char *kChildOption = "--long-runs=";

int longRunsChild(const LongRunsAsked &asked) {
    runPool().setMaxThreadCount(asked.cores);
    // Its activation makes a first run, not measured: the field's ALFA0 is what every later
    // activation reads again, and a window made active meanwhile activates it.
    Program program(QString::number(asked.steps - 1), asked.size);
    Form4 &f = program.form4();
    // The floor on fewer steps: ns a step do not change with their number. It is taken before
    // the runs and after them, and their mean given: the cores of a shared machine run faster or
    // slower from one second to the next.
    const std::uint64_t floorSteps = std::min<std::uint64_t>(asked.steps, 5000000);
    std::printf("device %dx%d threads %d\n", f.ui()->surface->raster().deviceSize().width(),
                f.ui()->surface->raster().deviceSize().height(), runPool().maxThreadCount());
    for (int k = 0; k < asked.samples; ++k) {
        const double oneBefore = floorOf(f, floorSteps);
        const double allBefore = floorOnAllCores(f, floorSteps);
        const LongRun points = longRun(f, false);
        const LongRun levels = longRun(f, true);
        const double allAfter = floorOnAllCores(f, floorSteps);
        const double oneAfter = floorOf(f, floorSteps);
        std::printf("floor %.4f\n", (oneBefore + oneAfter) / 2);
        std::printf("floor-all %.4f\n", (allBefore + allAfter) / 2);
        std::printf("points %.4f %.2f\n", points.nsPerStep, points.longestStallMs);
        std::printf("levels %.4f %.2f\n", levels.nsPerStep, levels.longestStallMs);
        std::fflush(stdout);
    }
    return 0;
}

struct LongRuns {
    bool ok = false;
    QSize device;
    Samples floor, floorAll, points, levels, stall;
};

// Runs the child on the first `cores` of the allowed CPUs and reads its samples.
LongRuns measureLongRuns(const LongRunsAsked &asked, double scale) {
    const std::vector<int> cpus = allowedCpus();
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("%1%2,%3,%4,%5,%6")
                            .arg(QLatin1String(kChildOption))
                            .arg(asked.cores)
                            .arg(asked.size.width())
                            .arg(asked.size.height())
                            .arg(asked.steps)
                            .arg(asked.samples)});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const int cores = std::min<int>(asked.cores, static_cast<int>(cpus.size()));
    child.setChildProcessModifier([&cpus, cores] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int k = 0; k < cores; ++k)
            CPU_SET(cpus[static_cast<std::size_t>(k)], &set);
        sched_setaffinity(0, sizeof set, &set);
    });
    child.start();
    LongRuns runs;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return runs;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() >= 2 && w[0] == "floor") {
            runs.floor.values.push_back(w[1].toDouble());
        } else if (w.size() >= 2 && w[0] == "floor-all") {
            runs.floorAll.values.push_back(w[1].toDouble());
        } else if (w.size() >= 3 && (w[0] == "points" || w[0] == "levels")) {
            (w[0] == "points" ? runs.points : runs.levels).values.push_back(w[1].toDouble());
            runs.stall.values.push_back(w[2].toDouble());
        } else if (w.size() >= 2 && w[0] == "device") {
            const QList<QByteArray> d = w[1].split('x');
            if (d.size() == 2)
                runs.device = QSize(d[0].toInt(), d[1].toInt());
        }
    }
    runs.ok = !runs.floor.empty() && !runs.floorAll.empty() && !runs.points.empty() &&
              !runs.levels.empty();
    return runs;
}

constexpr std::uint64_t kLongSteps = 100000001; // ALFA0 = 1e8

void printLongRatios(const char *label, const LongRuns &runs, int cores) {
    if (!runs.ok) {
        std::printf("long runs %s: the child failed\n", label);
        return;
    }
    std::printf("ns/step %s (%dx%d, %d cores): floor %s, on all the cores at once %s, long run %s, "
                "with level lines %s\n",
                label, runs.device.width(), runs.device.height(), cores,
                runs.floor.text("%.2f").c_str(), runs.floorAll.text("%.2f").c_str(),
                runs.points.text("%.2f").c_str(), runs.levels.text("%.2f").c_str());
    std::printf("ratio long/floor %s %s\n", label,
                runs.points.over(runs.floorAll).text("%.3f").c_str());
    std::printf("ratio long-levels/floor %s %s\n", label,
                runs.levels.over(runs.floorAll).text("%.3f").c_str());
    std::printf("ratio long/one-core-floor %s %s\n", label,
                runs.points.over(runs.floor).text("%.3f").c_str());
    std::printf("ratio long-levels/one-core-floor %s %s\n", label,
                runs.levels.over(runs.floor).text("%.3f").c_str());
    std::printf("longest stall ms %s %s\n", label, runs.stall.text("%.1f").c_str());
}

// The PDF file of a 1e8-step plot, then of the plot and its level lines: the page draws the record
// again at 300 dpi, the runs with it. The plot is drawn again once the screen has its size (its
// first activation, before, recorded no steps).
void longPdf() {
    Program hundredMillion(QStringLiteral("100000000"));
    Form4 &f = hundredMillion.form4();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("figura.pdf"));
    for (const bool levelLines : {false, true}) {
        if (levelLines)
            f.Command4_Click();
        else
            f.Command2_Click();
        const std::uint64_t steps = f.record().steps();
        Samples pdf;
        for (int k = 0; k < 5; ++k) {
            QElapsedTimer clock;
            clock.start();
            if (!f.saveFigure(path))
                std::printf("not saved\n");
            pdf.values.push_back(clock.nsecsElapsed() / 1e9);
        }
        std::printf("pdf of a 1e8-step plot%s (%llu steps) s %s\n",
                    levelLines ? " and its level lines" : "",
                    static_cast<unsigned long long>(steps), pdf.text("%.2f").c_str());
    }
}

} // namespace

int main(int argc, char **argv) {
    prepareProcess(); // threads, arenas and pools as the program has them
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int k = 1; k < argc; ++k) {
        const QByteArray arg(argv[k]);
        if (!arg.startsWith(kChildOption))
            continue;
        const QList<QByteArray> v = arg.mid(qstrlen(kChildOption)).split(',');
        if (v.size() != 5)
            return 2;
        QApplication app(argc, argv);
        LongRunsAsked asked;
        asked.cores = v[0].toInt();
        asked.size = QSize(v[1].toInt(), v[2].toInt());
        asked.steps = v[3].toULongLong();
        asked.samples = v[4].toInt();
        return longRunsChild(asked);
    }

    // --short: the benchmarks and their ratios only; --pdf: the PDF of a 1e8-step plot only.
    const auto option = [&argc, argv](const char *name) {
        for (int k = 1; k < argc; ++k) {
            if (qstrcmp(argv[k], name) == 0) {
                for (int j = k; j + 1 < argc; ++j)
                    argv[j] = argv[j + 1];
                --argc;
                return true;
            }
        }
        return false;
    };
    const bool shortRun = option("--short");
    const bool pdfOnly = option("--pdf");
    QApplication app(argc, argv);
    if (pdfOnly) {
        longPdf();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    gMillion = std::make_unique<Program>(QStringLiteral("1000000"));
    gDefault = std::make_unique<Program>(QStringLiteral("90"));
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto &ns = reporter.nanoseconds;
    const double steps = kSteps + 1;
    for (const char *name : {"floor_arithmetic", "calcola_points", "calcola_levels",
                             "calcola_parallel_points", "calcola_parallel_levels"}) {
        if (ns.count(name))
            std::printf("ns/step %-23s %s\n", name, ns[name].times(1 / steps).text("%.1f").c_str());
    }
    if (ns.count("form4_activation"))
        std::printf("default Form4 activation ms %s\n",
                    ns["form4_activation"].times(1e-6).text("%.3f").c_str());
    if (ns.count("form4_replot"))
        std::printf("1,000 replots (Cancella e riprendi) s %s\n",
                    ns["form4_replot"].times(1e-6).text("%.2f").c_str());
    if (ns.count("form2_activation"))
        std::printf("Form2 activation ms %s\n",
                    ns["form2_activation"].times(1e-6).text("%.3f").c_str());
    for (const char *name : {"record_page_a4_300dpi", "pdf_a4_300dpi", "svg_default"}) {
        if (ns.count(name))
            std::printf("%s ms %s\n", name, ns[name].times(1e-6).text("%.1f").c_str());
    }
    // Each ratio once both of its times are there (a --benchmark_filter may leave some out).
    const auto ratio = [&ns](const char *label, const char *name) {
        if (ns.count("floor_arithmetic") && ns.count(name))
            std::printf("ratio %s/floor %s\n", label,
                        ns[name].over(ns["floor_arithmetic"]).text("%.2f").c_str());
    };
    ratio("points", "calcola_points");
    ratio("levels", "calcola_levels");
    ratio("parallel-points", "calcola_parallel_points");
    ratio("parallel-levels", "calcola_parallel_levels");

    if (shortRun) {
        benchmark::Shutdown();
        gDefault.reset();
        gMillion.reset();
        return 0;
    }

    // SVG drawings of growing size: written by the program, then loaded and drawn by Qt's SVG
    // renderer as a slide program would.
    {
        QTemporaryDir dir;
        std::printf("svg shapes     MB  write ms  load ms  draw ms\n");
        for (int points : {10000, 50000, 100000, 200000, 400000}) {
            Program program(QString::number(points - 1));
            Form4 &f = program.form4();
            const QString path = dir.filePath(QStringLiteral("figura-%1.svg").arg(points));
            QElapsedTimer clock;
            clock.start();
            // Written as the program writes it, past the limit too.
            RecordShapes figure(f);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                !FigureExport::write(file, *FigureExport::formatOf(path), figure).isDone())
                std::printf("not written\n");
            file.close();
            const double writeMs = clock.nsecsElapsed() / 1e6;
            clock.restart();
            QSvgRenderer renderer(path);
            const double loadMs = clock.nsecsElapsed() / 1e6;
            clock.restart();
            QImage shown(1920, 1080, QImage::Format_RGB32);
            QPainter painter(&shown);
            renderer.render(&painter);
            painter.end();
            const double drawMs = clock.nsecsElapsed() / 1e6;
            std::printf("%10llu %6.1f %9.1f %8.1f %8.1f\n",
                        static_cast<unsigned long long>(f.record().shapes()),
                        QFileInfo(path).size() / 1e6, writeMs, loadMs, drawMs);
        }
    }

    // Long runs, each set in a child pinned to its cores.
    const int all = static_cast<int>(allowedCpus().size());
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f on %d cores\n", load[0], load[1], load[2], all);
    const LongRuns main = measureLongRuns({all, QSize(1920, 1080), kLongSteps, 5}, 1);
    printLongRatios("1920x1080", main, all);
    printLongRatios("3840x2160", measureLongRuns({all, QSize(3840, 2160), kLongSteps, 5}, 1), all);
    printLongRatios("3840x2160-200%", measureLongRuns({all, QSize(1920, 1080), kLongSteps, 5}, 2),
                    all);

    // The scaling table: fewer cores make proportionally shorter runs, at least 1e7 steps.
    // Beside each speed-up, the share of the limit of those cores that the run reaches: the floor
    // on all of them at once over the cores, over the run's ns a step, sample by sample. It does
    // not move with the machine's speed from one child to the next, as the speed-up may.
    std::printf("scaling at 1920x1080: cores, ns/step without level lines, speed-up, efficiency, "
                "share of the cores' limit; with level lines, the same\n");
    std::map<int, LongRuns> rows;
    std::vector<int> counts;
    for (int cores : {1, 2, 4, 8})
        if (cores < all)
            counts.push_back(cores);
    counts.push_back(all);
    for (int cores : counts) {
        const std::uint64_t share =
            std::max<std::uint64_t>(10000001, kLongSteps / static_cast<std::uint64_t>(all) *
                                                  static_cast<std::uint64_t>(cores));
        rows[cores] =
            cores == all ? main : measureLongRuns({cores, QSize(1920, 1080), share, 5}, 1);
    }
    const LongRuns &one = rows[1];
    for (int cores : counts) {
        const LongRuns &r = rows[cores];
        if (!r.ok || !one.ok) {
            std::printf("%5d  the child failed\n", cores);
            continue;
        }
        const double up = one.points.median() / r.points.median();
        const double upLevels = one.levels.median() / r.levels.median();
        const double share = 100 * r.floorAll.over(r.points).median() / cores;
        const double shareLevels = 100 * r.floorAll.over(r.levels).median() / cores;
        std::printf("%5d  %s  %5.2f  %3.0f %%  %3.0f %%   %s  %5.2f  %3.0f %%  %3.0f %%\n", cores,
                    r.points.text("%.2f").c_str(), up, 100 * up / cores, share,
                    r.levels.text("%.2f").c_str(), upLevels, 100 * upLevels / cores, shareLevels);
    }
    if (one.ok)
        std::printf("ratio long-one-core/floor %s\n",
                    one.points.over(one.floor).text("%.3f").c_str());

    longPdf();
    benchmark::Shutdown();
    gDefault.reset();
    gMillion.reset();
    return 0;
}
