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
//   8. an activation of Form2 (axes and 3600 points, twice).
//
// The last lines give the ratios 2 / 1, 3 / 1 (one core against one core) and 4 / 1, 5 / 1 (the
// pool against one core) measured in this same run, then those of a long run: a whole 1e8-step
// CALCOLA as the program makes it (spread over the cores, with its progress window), without and
// with level lines, over the single-core arithmetic of the same steps, and the longest time the
// event loop was held during those runs.

#include "app/shell.h"
#include "plot/bounds.h"
#include "plot/transition.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "screens/form4.h"
#include "screens/messagebox.h"
#include "surface/surfacewidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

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
        shell.showScreen(shell.form2());
        QCoreApplication::processEvents();
        shell.form2().ui()->HScroll1->setValue(2);
        shell.showScreen(shell.form3());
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
                                f.OX.value(), f.OY.value(), f.AF1, f.DIF, f.EDIF};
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
                                f.OX.value(), f.OY.value(), f.AF1, f.DIF, f.EDIF};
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
    // Each ratio once both of its times are there (a --benchmark_filter may leave some out).
    const auto ratio = [&ns](const char *label, const char *name) {
        if (ns.count("floor_arithmetic") && ns.count(name))
            std::printf("ratio %s/floor %.2f\n", label, ns[name] / ns["floor_arithmetic"]);
    };
    ratio("points", "calcola_points");
    ratio("levels", "calcola_levels");
    ratio("parallel-points", "calcola_parallel_points");
    ratio("parallel-levels", "calcola_parallel_levels");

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
            floor, points.nsPerStep, levels.nsPerStep,
            QThreadPool::globalInstance()->maxThreadCount());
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
