// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/transitionrun.h"

#include "plot/repeatedsum.h"
#include "plot/runpool.h"
#include "surface/surface.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <new>

void drawTransitionSteps(Surface &surface, const TransitionSetup &setup, qint16 &colourIndex,
                         double &E1) {
    const TransitionRule rule(colourIndex, setup.levelLines);
    std::uint64_t plotted = 0;
    bool pointPen = false;
    for (std::uint64_t k = 0; k < setup.steps; ++k) {
        const TransitionPoint p = transitionStep(setup.curve, static_cast<double>(k), E1);
        float x = 0, y = 0;
        if (!plottedPoint(p, setup.CX, setup.CY, x, y))
            continue;
        // The pen is only set again after a level line.
        if (!pointPen) {
            surface.setPenWidth(TransitionRule::kPointPen);
            pointPen = true;
        }
        surface.point(x, y, rule.pointColour(plotted));
        if (rule.hasLine(plotted)) {
            surface.setPenWidth(TransitionRule::kLinePen);
            pointPen = false;
            std::array<float, 4> e;
            if (levelLineEnds(p, setup.CX, setup.CY, e))
                surface.line(e[0], e[1], e[2], e[3], rule.lineColour());
        }
        ++plotted;
    }
    colourIndex = rule.colourIndexAfter(plotted);
}

namespace {

// The pixels a chunk touched.
struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    void add(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void add(const Box &b) {
        left = std::min(left, b.left);
        right = std::max(right, b.right);
        top = std::min(top, b.top);
        bottom = std::max(bottom, b.bottom);
    }
    QRect rect() const {
        return left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }
};

// A step's keys within its generation: its point, then its level line, then the next step's point.
std::uint32_t pointKey(std::uint64_t stepInGeneration) {
    return static_cast<std::uint32_t>(2 * stepInGeneration + 1);
}
// Keys fit 32 bits while a generation holds fewer steps than this.
constexpr std::uint64_t kGenerationSteps = std::uint64_t(1) << 30;

} // namespace

PixelKeys::PixelKeys(std::size_t count) : bytes_(count * sizeof(std::uint32_t)) {
    if (bytes_ == 0)
        return;
    void *pages = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    keys_ = static_cast<std::uint32_t *>(pages);
}

PixelKeys::~PixelKeys() {
    if (keys_ != nullptr)
        munmap(keys_, bytes_);
}

struct TransitionRun::Chunk {
    std::uint64_t first = 0;
    std::uint32_t count = 0;
    double E1 = 0; // the blend angle before the first step
    // What the point pass found: how many steps were plotted and the first of them, which ones
    // (with level lines: a bit a step, 4 kB, made here with the chunk rather than grown in the
    // pool's threads, whose malloc heaps would keep it after the run), and the pixels touched.
    std::uint32_t plotted = 0;
    std::int64_t firstPlotted = -1;
    std::vector<std::uint64_t> plottedSteps;
    Box box;
    std::uint64_t plottedBefore = 0; // in the run, once the chunks before are counted
    bool pointsDone = false;         // the lines pass begins only after it
    QFuture<void> points, lines;
};

TransitionRun::TransitionRun(RasterSurface &raster, const TransitionSetup &setup,
                             qint16 colourIndex)
    : raster_(raster), setup_(setup), rule_(colourIndex, setup.levelLines),
      pointsOnly_(!setup.levelLines && rule_.oneColour()), geometry_(raster.geometry()),
      keys_(static_cast<std::size_t>(std::max(geometry_.width, 0)) *
            static_cast<std::size_t>(std::max(geometry_.height, 0))) {
    raster_.holdRatio();
    maxJobs_ = std::max(1, runPool().maxThreadCount());
    drawTimer_.setInterval(kDrawInterval);
    connect(&drawTimer_, &QTimer::timeout, this, [this] {
        drawDue_ = true;
        pump();
    });
}

TransitionRun::~TransitionRun() {
    finishNow();
    raster_.releaseRatio();
}

void TransitionRun::start(std::function<void()> changed) {
    changed_ = std::move(changed);
    beginGeneration();
    drawTimer_.start();
    pump();
}

void TransitionRun::cancel() {
    cancelled_ = true;
    pump();
}

// Without an event loop: the jobs' reports, which come as queued calls, are taken here.
void TransitionRun::finishNow() {
    cancelled_ = true;
    while (!finished_) {
        for (const auto &c : chunks_) {
            c->points.waitForFinished();
            c->lines.waitForFinished();
        }
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        pump();
    }
}

void TransitionRun::beginGeneration() {
    generationStart_ = nextStep_;
    chunks_.clear();
    ordered_ = 0;
    drawDue_ = false;
}

// A key already as great is only read, which costs the cores no writes to share.
void TransitionRun::raise(int x, int y, std::uint32_t key) const {
    std::atomic_ref<std::uint32_t> kept(keys_[static_cast<std::size_t>(y) * geometry_.width + x]);
    std::uint32_t seen = kept.load(std::memory_order_relaxed);
    while (seen < key && !kept.compare_exchange_weak(seen, key, std::memory_order_relaxed)) {
    }
}

void TransitionRun::pointPass(Chunk &c) const {
    double E1 = c.E1;
    const std::uint64_t base = c.first - generationStart_;
    for (std::uint32_t k = 0; k < c.count; ++k) {
        const TransitionPoint p =
            transitionStep(setup_.curve, static_cast<double>(c.first + k), E1);
        float x = 0, y = 0;
        if (!plottedPoint(p, setup_.CX, setup_.CY, x, y))
            continue;
        const std::uint32_t key = pointsOnly_ ? 1 : pointKey(base + k);
        geometry_.dot(x, y, TransitionRule::kPointPen, [&](int px, int py) {
            raise(px, py, key);
            c.box.add(px, py);
        });
        if (c.firstPlotted < 0)
            c.firstPlotted = k;
        ++c.plotted;
        if (setup_.levelLines)
            c.plottedSteps[k / 64] |= std::uint64_t(1) << (k % 64);
    }
}

// The level lines of the chunk's plotted points that the rule gives one.
void TransitionRun::linePass(Chunk &c) const {
    const std::uint64_t base = c.first - generationStart_;
    std::uint64_t n = c.plottedBefore; // the run's plotted points before this one
    for (std::size_t word = 0; word < c.plottedSteps.size(); ++word) {
        for (std::uint64_t bits = c.plottedSteps[word]; bits != 0; bits &= bits - 1, ++n) {
            if (rule_.hasLine(n))
                drawLevelLine(c, base,
                              static_cast<std::uint32_t>(64 * word) +
                                  static_cast<std::uint32_t>(std::countr_zero(bits)));
        }
    }
}

// The level line of the chunk's step k, whose keys in the generation start at base.
void TransitionRun::drawLevelLine(Chunk &c, std::uint64_t base, std::uint32_t k) const {
    double unused = 0; // the partner points do not depend on the blend angle
    const TransitionPoint p =
        transitionStep(setup_.curve, static_cast<double>(c.first + k), unused);
    std::array<float, 4> e;
    if (!levelLineEnds(p, setup_.CX, setup_.CY, e))
        return;
    const std::uint32_t key = pointKey(base + k) + 1;
    geometry_.thinLine(e[0], e[1], e[2], e[3], [&](int px, int py) {
        raise(px, py, key);
        c.box.add(px, py);
    });
}

// One pass over a chunk on the pool; its report comes back to this thread as a queued call, and
// sets the chunk's flag done, if it has one.
void TransitionRun::launch(Chunk &c, QFuture<void> &job, void (TransitionRun::*pass)(Chunk &) const,
                           bool Chunk::*done) {
    ++running_;
    job = QtConcurrent::run(&runPool(), [this, &c, pass, done] {
        (this->*pass)(c);
        QMetaObject::invokeMethod(
            this,
            [this, &c, done] {
                if (done != nullptr)
                    c.*done = true;
                jobDone();
            },
            Qt::QueuedConnection);
    });
}

void TransitionRun::jobDone() {
    --running_;
    pump();
}

// Moves the run on: counts the plotted points of the chunks done, in order, and gives them their
// level lines; launches chunks while there are threads for them; and when the drawing is due,
// waits for the generation's last job, draws it and begins the next.
void TransitionRun::pump() {
    if (finished_)
        return;
    while (ordered_ < chunks_.size() && chunks_[ordered_]->pointsDone) {
        Chunk &c = *chunks_[ordered_++];
        if (c.firstPlotted >= 0 && firstPlottedStep_ < 0)
            firstPlottedStep_ = static_cast<std::int64_t>(c.first) + c.firstPlotted;
        c.plottedBefore = plottedOrdered_;
        plottedOrdered_ += c.plotted;
        if (setup_.levelLines && c.plotted > TransitionRule::firstLineAfter(c.plottedBefore))
            launch(c, c.lines, &TransitionRun::linePass, nullptr);
    }
    const std::uint64_t steps = setup_.steps;
    while (!cancelled_ && !drawDue_ && nextStep_ < steps && running_ < maxJobs_) {
        const auto count =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunkSteps, steps - nextStep_));
        if (nextStep_ + count - generationStart_ > kGenerationSteps) {
            drawDue_ = true;
            break;
        }
        auto chunk = std::make_unique<Chunk>();
        chunk->first = nextStep_;
        chunk->count = count;
        chunk->E1 = nextE1_;
        if (setup_.levelLines)
            chunk->plottedSteps.assign((count + 63) / 64, 0);
        nextE1_ = repeatedSum(nextE1_, setup_.curve.EDIF, count);
        nextStep_ += count;
        chunks_.push_back(std::move(chunk));
        Chunk &c = *chunks_.back();
        launch(c, c.points, &TransitionRun::pointPass, &Chunk::pointsDone);
    }
    const bool ending = cancelled_ || nextStep_ >= steps;
    if (!(drawDue_ || ending) || running_ > 0 || ordered_ < chunks_.size())
        return;
    drawGeneration();
    if (ending) {
        finished_ = true;
        drawTimer_.stop();
    } else {
        beginGeneration();
    }
    if (changed_)
        changed_();
    if (!finished_)
        pump();
}

// The keys become colours: the greatest key of each pixel names the last step to draw on it and
// whether with its point or its level line.
void TransitionRun::drawGeneration() {
    Box box;
    for (const auto &c : chunks_)
        box.add(c->box);
    const QRect area = box.rect();
    const std::uint32_t firstPoint =
        firstPlottedStep_ >= static_cast<std::int64_t>(generationStart_)
            ? pointKey(static_cast<std::uint64_t>(firstPlottedStep_) - generationStart_)
            : 0;
    const int width = geometry_.width;
    raster_.overwrite(area, [&](int x, int y) {
        const std::uint32_t key = keys_[static_cast<std::size_t>(y) * width + x];
        if (key == 0)
            return -1;
        if (key == firstPoint)
            return rule_.firstPointColour();
        return (key & 1) != 0 ? rule_.pointColour() : rule_.lineColour();
    });
    if (!area.isEmpty()) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memset(&keys_[static_cast<std::size_t>(y) * width + area.left()], 0,
                        static_cast<std::size_t>(area.width()) * sizeof(std::uint32_t));
    }
    outcome_.steps = nextStep_;
    outcome_.plotted = plottedOrdered_;
    outcome_.E1 = nextE1_;
}
