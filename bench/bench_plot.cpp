// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the plots, measured against the cost of their own arithmetic.
//
//   1. floor: the transition loop's arithmetic alone, no drawing (default parameters,
//      ALFA0 = 1 000 000);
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
// The last lines give the ratios 2 / 1, 3 / 1 (one core against one core) and 4 / 1, 5 / 1 (the
// pool against one core) measured in this same run, then those of a long run: a whole 1e8-step
// CALCOLA as the program makes it (spread over the cores, with its progress window), without and
// with level lines, over the single-core arithmetic of the same steps, and the longest time the
// event loop was held during those runs.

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

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>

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

    explicit Program(const QString &alfa0) {
        shell.showScreen(ScreenId::Form2);
        QCoreApplication::processEvents();
        shell.form2().ui()->HScroll1->setValue(2);
        shell.showScreen(ScreenId::Form3);
        QCoreApplication::processEvents();
        shell.form3().ui()->Text6->setText(alfa0);
        shell.form3().Command2_Click();
        QCoreApplication::processEvents();
        form4().ui()->resize(1920, 1080);
        form4().ui()->surface->resize(1920, 1080);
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

void floor_arithmetic(benchmark::State &state) {
    Form4 &f = million().form4();
    const TransitionCurve curve{f.P1,         f.Va,         f.Vb,  f.Vc,  f.Vd,
                                f.lesson().OX.value(), f.lesson().OY.value(), f.AF1, f.DIF, f.EDIF};
    for (auto _ : state) {
        double E1 = 0;
        int plotted = 0;
        for (double i = 0; i <= kSteps; i += 1) {
            const TransitionPoint p = transitionStep(curve, i, E1);
            plotted += !(outside(p.x, f.CX) || outside(p.y, f.CY));
            benchmark::DoNotOptimize(p);
        }
        benchmark::DoNotOptimize(plotted);
    }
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

// Repeated, and the fastest repetition kept: on a shared machine that is the best estimate of a
// routine's own cost.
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

// Keeps each benchmark's fastest time per iteration, in nanoseconds, for the ratios.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name().substr(0, run.benchmark_name().find('/'));
            const double ns = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
            auto [it, fresh] = nanoseconds.emplace(name, ns);
            if (!fresh)
                it->second = std::min(it->second, ns);
        }
    }
    std::map<std::string, double> nanoseconds;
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

// The same steps' arithmetic on one core, in ns a step.
double floorOf(Form4 &f) {
    const TransitionCurve curve{f.P1,         f.Va,         f.Vb,  f.Vc,  f.Vd,
                                f.lesson().OX.value(), f.lesson().OY.value(), f.AF1, f.DIF, f.EDIF};
    const std::uint64_t steps = transitionSteps(f.AF0);
    QElapsedTimer clock;
    clock.start();
    double E1 = 0;
    std::uint64_t plotted = 0;
    for (std::uint64_t k = 0; k < steps; ++k) {
        const TransitionPoint p = transitionStep(curve, static_cast<double>(k), E1);
        plotted += !(outside(p.x, f.CX) || outside(p.y, f.CY));
        benchmark::DoNotOptimize(p);
    }
    benchmark::DoNotOptimize(plotted);
    return static_cast<double>(clock.nsecsElapsed()) / static_cast<double>(steps);
}

} // namespace

int main(int argc, char **argv) {
    prepareProcess(); // threads, arenas and pools as the program has them
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
            std::printf("ns/step %-23s %.1f\n", name, ns[name] / steps);
    }
    if (ns.count("form4_activation"))
        std::printf("default Form4 activation %.3f ms\n", ns["form4_activation"] / 1e6);
    if (ns.count("form4_replot"))
        std::printf("1,000 replots (Cancella e riprendi) %.2f s\n",
                    ns["form4_replot"] * 1000 / 1e9);
    if (ns.count("form2_activation"))
        std::printf("Form2 activation %.3f ms\n", ns["form2_activation"] / 1e6);
    for (const char *name : {"record_page_a4_300dpi", "pdf_a4_300dpi", "svg_default"}) {
        if (ns.count(name))
            std::printf("%s %.1f ms\n", name, ns[name] / 1e6);
    }
    // Each ratio once both of its times are there (a --benchmark_filter may leave some out).
    const auto ratio = [&ns](const char *label, const char *name) {
        if (ns.count("floor_arithmetic") && ns.count(name))
            std::printf("ratio %s/floor %.2f\n", label, ns[name] / ns["floor_arithmetic"]);
    };
    ratio("points", "calcola_points");
    ratio("levels", "calcola_levels");
    ratio("parallel-points", "calcola_parallel_points");
    ratio("parallel-levels", "calcola_parallel_levels");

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

    // The long runs last seconds each: measured once, outside the benchmark library's loop.
    {
        Program hundredMillion(QStringLiteral("100000000"));
        Form4 &f = hundredMillion.form4();
        const double floor = floorOf(f);
        const LongRun points = longRun(f, false);
        const LongRun levels = longRun(f, true);
        std::printf(
            "ns/step floor (1e8 steps, one core) %.2f, long run %.2f, with level lines %.2f "
            "(%d threads)\n",
            floor, points.nsPerStep, levels.nsPerStep, runPool().maxThreadCount());
        std::printf("ratio long/floor %.3f\n", points.nsPerStep / floor);
        std::printf("ratio long-levels/floor %.3f\n", levels.nsPerStep / floor);
        std::printf("longest stall ms %.1f\n",
                    std::max(points.longestStallMs, levels.longestStallMs));
    }
    benchmark::Shutdown();
    gDefault.reset();
    gMillion.reset();
    return 0;
}
