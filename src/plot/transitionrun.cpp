// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/transitionrun.h"

#include "plot/runpool.h"

#include "plot/repeatedsum.h"
#include "surface/surface.h"

#include <QElapsedTimer>
#include <QTimer>

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

void drawTransitionSteps(Surface &surface, const TransitionSetup &setup, qint16 &colourIndex,
                         double &E1) {
    const TransitionRule rule(colourIndex, setup.levelLines);
    std::uint64_t plotted = 0;
    bool pointPen = false;
    forEachPlotted(setup, 0, setup.steps, E1,
                   [&](std::uint64_t, const TransitionPoint &p, float x, float y) {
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
                   });
    colourIndex = rule.colourIndexAfter(plotted);
}

namespace {

// The box of what was drawn, its right and bottom edges one past the last pixel, grown shape by
// shape; null while nothing was drawn.
struct DrawnBox {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    void add(int l, int t, int r, int b) {
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    // The box's pixels within the area.
    QRect within(const QRect &area) const {
        if (left > right)
            return {};
        return QRect(QPoint(std::max(left, area.left()), std::max(top, area.top())),
                     QPoint(std::min(right, area.left() + area.width()) - 1,
                            std::min(bottom, area.top() + area.height()) - 1));
    }
};

// Batches under way at once: one drawn while the next two are worked out.
constexpr int kBatches = 6;
} // namespace

// The chunks' buffers, in zeroed pages of their own, mapped when the run begins and given back
// whole when it ends. Taken from malloc, blocks this size would, once freed, raise glibc's
// threshold for blocks mapped apart to their size, and with it the threshold for giving memory
// back: from then on the blocks up to that size that the program and the pool's threads free
// would mostly be kept in malloc's heaps, not given back.
class TransitionRun::Buffers {
public:
    explicit Buffers(std::size_t bytes) : bytes_(bytes) {
        void *pages =
            mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        base_ = static_cast<char *>(pages);
    }
    ~Buffers() { munmap(base_, bytes_); }
    Buffers(const Buffers &) = delete;
    Buffers &operator=(const Buffers &) = delete;

    template <typename T> T *take(std::size_t count) {
        T *taken = reinterpret_cast<T *>(base_ + used_);
        used_ += (count * sizeof(T) + 63) / 64 * 64;
        return taken;
    }

private:
    char *base_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t used_ = 0;
};

struct TransitionRun::Chunk {
    std::uint64_t first = 0;
    std::uint32_t count = 0;
    double E1 = 0;      // the blend angle before the first step
    double E1After = 0; // and after the last
    // What the arithmetic found: the plotted points and the first of them; the dots that show on
    // the picture, in the steps' order (raw) and sorted by band, each band's from bandStart[b] to
    // bandStart[b + 1], the dots of two bands in both; with level lines, each dot's plotted point
    // counted in the chunk (order) and every plotted point's level line.
    std::uint32_t plotted = 0;
    std::int64_t firstPlotted = -1;
    bool firstShows = false; // the first plotted point is the first dot
    std::uint32_t dotCount = 0;
    Dot *raw = nullptr, *sorted = nullptr;
    std::uint32_t *keptRaw = nullptr; // the places in raw of the dots kept, at its end
    std::uint32_t *rawOrder = nullptr, *sortedOrder = nullptr;
    Line *lines = nullptr;
    // The level lines made ready to be traced, clipped once for all the bands they cross: every
    // fifth from readyFirst, those drawn if every step before the chunk's is plotted.
    LineRasterizer::Prepared *ready = nullptr;
    LineSpan *spans = nullptr;
    std::uint32_t readyFirst = 0;
    const Dot *dots = nullptr; // raw or sorted
    const std::uint32_t *order = nullptr;
    std::vector<std::uint32_t> bandStart, filled;
    // The run's plotted points before this chunk's, once its batch is drawn.
    std::uint64_t plottedBefore = 0;
};

struct TransitionRun::Batch {
    int firstChunk = 0; // its slotCount
    int chunks = 0;     // taken, and worked out
    int computed = 0;
    bool closed = false; // takes no further chunk
    int bands = 1, bandsTaken = 0, bandsDone = 0;
    std::vector<std::uint8_t> taken, done; // each band's
    std::vector<QRect> boxes;              // and the pixels it drew
    std::uint64_t end = 0;                 // the step after its last
    std::uint64_t plottedEnd = 0;          // the run's plotted points up to it
    double endE1 = 0;
    // What each row cost to draw.
    std::vector<std::uint32_t> cost;
    std::vector<int> bandTop;          // bands + 1 rows
    std::vector<std::uint16_t> bandOf; // each row's band
};

TransitionRun::TransitionRun(RasterSurface &raster, const TransitionSetup &setup,
                             qint16 colourIndex)
    : raster_(raster), setup_(setup), rule_(colourIndex, setup.levelLines),
      geometry_(raster.geometry()), dotAcross_(geometry_.across(TransitionRule::kPointPen)),
      workers_(runPool().maxThreadCount()),
      maxBands_(std::max(1, std::min(2 * workers_, std::max(geometry_.height, 1) / dotAcross_))) {
    const auto C = static_cast<std::size_t>(kChunkSteps);
    const std::size_t slotCount = static_cast<std::size_t>(workers_) * kBatches;
    // A dot is in two bands at most, as a band is as high as a dot at least.
    std::size_t perSlot = C * (sizeof(Dot) * 3 + sizeof(std::uint32_t)) + 4 * 64;
    if (setup_.levelLines)
        perSlot += C * (3 * sizeof(std::uint32_t) + sizeof(Line)) +
                   (C / 5 + 1) * (sizeof(LineRasterizer::Prepared) + sizeof(LineSpan)) + 5 * 64;
    buffers_ = std::make_unique<Buffers>(perSlot * slotCount);
    chunks_.resize(slotCount);
    for (Chunk &c : chunks_) {
        c.raw = buffers_->take<Dot>(C);
        c.sorted = buffers_->take<Dot>(2 * C);
        c.keptRaw = buffers_->take<std::uint32_t>(C);
        if (setup_.levelLines) {
            c.rawOrder = buffers_->take<std::uint32_t>(C);
            c.sortedOrder = buffers_->take<std::uint32_t>(2 * C);
            c.lines = buffers_->take<Line>(C);
            c.ready = buffers_->take<LineRasterizer::Prepared>(C / 5 + 1);
            c.spans = buffers_->take<LineSpan>(C / 5 + 1);
        }
        c.bandStart.resize(static_cast<std::size_t>(maxBands_) + 1);
        c.filled.resize(static_cast<std::size_t>(maxBands_));
    }
    const auto rows = static_cast<std::size_t>(std::max(geometry_.height, 0));
    batches_.resize(kBatches);
    for (int k = 0; k < kBatches; ++k) {
        batches_[static_cast<std::size_t>(k)].firstChunk = k * workers_;
        Batch &b = batches_[static_cast<std::size_t>(k)];
        b.bandOf.resize(rows);
        b.cost.assign(rows, 0);
        b.taken.resize(static_cast<std::size_t>(maxBands_));
        b.done.resize(static_cast<std::size_t>(maxBands_));
        b.boxes.resize(static_cast<std::size_t>(maxBands_));
        batches_[static_cast<std::size_t>(k)].bandTop.resize(static_cast<std::size_t>(maxBands_) +
                                                             1);
    }
    lastCost_.assign(rows, 0);

    raster_.holdRatio();
    raster_.setWriter(this);
    drawTimer_.setInterval(kDrawInterval);
    connect(&drawTimer_, &QTimer::timeout, this, [this] { tick(); });
}

TransitionRun::~TransitionRun() {
    finishNow();
    raster_.setWriter(nullptr);
    raster_.releaseRatio();
}

void TransitionRun::start(std::function<void()> changed) {
    changed_ = std::move(changed);
    // The first batch's bands from a sample of its steps.
    const std::uint64_t first =
        std::min<std::uint64_t>(setup_.steps, std::uint64_t(workers_) * kChunkSteps);
    const std::uint64_t samples = std::min<std::uint64_t>(first, 4096);
    for (std::uint64_t n = 0; n < samples; ++n) {
        const std::uint64_t k = n * first / samples;
        double E1 = repeatedSum(0, setup_.curve.EDIF, k);
        float x = 0, y = 0;
        int left = 0, top = 0;
        const TransitionPoint p = transitionStep(setup_.curve, static_cast<double>(k), E1);
        if (plottedPoint(p, setup_.CX, setup_.CY, x, y) &&
            geometry_.dotCorner(x, y, dotAcross_, left, top) && top >= 0 && top < geometry_.height)
            ++lastCost_[static_cast<std::size_t>(top)];
    }
    target_ = raster_.pixels();
    started_ = true;
    {
        // The runs' own pool: Qt paints on a pool of its own, whose threads these never hold. The
        // workers begin once they are counted.
        std::lock_guard lock(mutex_);
        alive_ = runPool().start(workers_, [this] { work(); });
    }
    drawTimer_.start();
    // Without a thread to work on, the run goes on here, a slice at a time.
    if (alive_ == 0)
        QMetaObject::invokeMethod(
            this, [this] { workHere(); }, Qt::QueuedConnection);
}

// A slice of the run on this thread, as one worker, then the event loop's turn.
void TransitionRun::workHere() {
    if (finished_)
        return;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    {
        std::unique_lock lock(mutex_);
        bool idle = false;
        while (more && !idle && clock.elapsed() < kSlice)
            more = workers_ == 1 ? drawAChunk(lock, &idle) : claim(lock, 0, &idle);
    }
    if (!more)
        ended();
    else
        QTimer::singleShot(0, this, [this] { workHere(); });
}

void TransitionRun::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    wake_.notify_all();
}

// Without an event loop: the drawing goes on whatever the surface asked, until every worker has
// ended.
void TransitionRun::finishNow() {
    // Even after the run's end was told: its last worker may not have let go yet.
    if (started_ && !finished_) {
        std::unique_lock lock(mutex_);
        cancelled_ = true;
        paused_ = false;
        target_ = raster_.pixels();
        wake_.notify_all();
        wake_.wait(lock, [this] { return alive_ == 0; });
        // What is worked out and not drawn yet, when the run has no workers.
        bool idle = false;
        while (claim(lock, 0, &idle) && !idle) {
        }
    }
    ended();
}

// A worker: takes what there is to do, drawing first, until the run is over.
void TransitionRun::work() {
    std::unique_lock lock(mutex_);
    const int worker = workersBegun_++;
    if (workers_ == 1) {
        while (drawAChunk(lock)) {
        }
    } else {
        while (claim(lock, worker)) {
        }
    }
    // The run's end is told before this worker is counted out: once it is, the run may be gone.
    if (alive_ == 1)
        QMetaObject::invokeMethod(
            this, [this] { ended(); }, Qt::QueuedConnection);
    --alive_;
    wake_.notify_all();
}

// A run of one worker: the steps of the next chunk drawn as they are worked out, in order, as
// drawTransitionSteps() draws them, with no buffers between. Waits while the surface uses its
// picture (or, given idle, tells that it would); false once the run is over.
bool TransitionRun::drawAChunk(std::unique_lock<std::mutex> &lock, bool *idle) {
    if (cancelled_ || nextStep_ >= setup_.steps)
        return false;
    if (paused_) {
        if (idle != nullptr)
            *idle = true;
        else
            wake_.wait(lock);
        return true;
    }
    const std::uint64_t first = nextStep_;
    const auto count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunkSteps, setup_.steps - first));
    nextStep_ += count;
    double E1 = nextE1_;
    std::uint64_t plotted = plottedBefore_;
    const PicturePixels target = target_;
    ++running_;
    ++bandsRunning_;
    lock.unlock();
    const QRect box = drawSteps(first, count, E1, plotted, target);
    lock.lock();
    --running_;
    --bandsRunning_;
    nextE1_ = E1;
    plottedBefore_ = plotted;
    drawnOutcome_ = {first + count, plotted, E1};
    if (box.isValid())
        drawnBox_ |= box;
    wake_.notify_all();
    return true;
}

// Draws the steps into the picture as they are worked out, from the blend angle and the points
// plotted before them, both left as the steps leave them; gives the box of what was drawn.
QRect TransitionRun::drawSteps(std::uint64_t first, std::uint32_t count, double &E1,
                               std::uint64_t &plotted, const PicturePixels &picture) const {
    // Kept in locals, as are the blend angle and the plotted points: the dots' stores could
    // otherwise be theirs, and they would be read again after each.
    const RasterGeometry geometry = geometry_;
    const TransitionSetup setup = setup_;
    const TransitionRule rule = rule_;
    double angle = E1;
    const PicturePixels target = picture;
    const int w = dotAcross_;
    const int lineAcross = geometry.line.across();
    const int right = std::min(geometry.width, target.width);
    const int rows = std::min(geometry.height, target.height);
    const uchar pointValue = RasterSurface::storedIndex(rule_.pointColour());
    const uchar firstValue = RasterSurface::storedIndex(rule_.firstPointColour());
    const uchar lineValue = RasterSurface::storedIndex(rule_.lineColour());
    uchar *const bits = target.bits;
    const qsizetype stride = target.stride;
    const auto put = [bits, stride, lineValue](int x, int y) { bits[y * stride + x] = lineValue; };
    const LineRasterizer::Window window{0, 0, right, rows};
    DrawnBox drawn;
    const auto box = [&drawn](int left, int top, int right, int bottom) {
        drawn.add(left, top, right, bottom);
    };
    // The dots' corners, lowest and highest, kept apart from the box: the compiler keeps these in
    // registers, where the box's fields are read and written again around every dot's stores.
    int leftmost = INT_MAX, topmost = INT_MAX, rightmost = INT_MIN, bottommost = INT_MIN;
    // Nearly every dot whole inside, its corner by truncation; the others cut to the picture.
    const RasterGeometry::WholeDots whole(w, right, rows);
    const double perUnitX = geometry.pixelsPerUnitX, perUnitY = geometry.pixelsPerUnitY;
    const auto corner = [&](int left, int top) {
        leftmost = std::min(leftmost, left);
        topmost = std::min(topmost, top);
        rightmost = std::max(rightmost, left);
        bottommost = std::max(bottommost, top);
    };
    std::uint64_t n = plotted;
    // Without level lines, a loop of its own, with fewer values to hold across the arithmetic's
    // calls.
    const auto walk = [&](auto withLevels) {
        constexpr bool levelsToo = decltype(withLevels)::value;
        forEachPlotted(
            setup, first, count, angle,
            [&](std::uint64_t, const TransitionPoint &p, float x, float y) {
                const uchar value = n == 0 ? firstValue : pointValue;
                const double px = static_cast<double>(x) * perUnitX;
                const double py = static_cast<double>(y) * perUnitY;
                if (whole.hold(px, py)) {
                    const int left = whole.cornerOf(px), top = whole.cornerOf(py);
                    if (w == 3)
                        fillDot3(bits, stride, left, top, value);
                    else
                        fillSquare(target, left, top, w, right, 0, rows, value);
                    corner(left, top);
                } else if (int left = 0, top = 0; geometry.dotCorner(x, y, w, left, top)) {
                    fillSquare(target, left, top, w, right, 0, rows, value);
                    corner(left, top);
                }
                if constexpr (levelsToo) {
                    if (rule.hasLine(n)) {
                        std::array<float, 4> e;
                        QPoint from, to;
                        if (levelLineEnds(p, setup.CX, setup.CY, e) &&
                            geometry.lineEnds(e[0], e[1], e[2], e[3], from, to)) {
                            geometry.line.trace(from.x(), from.y(), to.x(), to.y(), window, put);
                            box(std::min(from.x(), to.x()) - lineAcross,
                                std::min(from.y(), to.y()) - lineAcross,
                                std::max(from.x(), to.x()) + lineAcross + 1,
                                std::max(from.y(), to.y()) + lineAcross + 1);
                        }
                    }
                }
                ++n;
            });
    };
    if (setup.levelLines)
        walk(std::true_type{});
    else
        walk(std::false_type{});
    plotted = n;
    E1 = angle;
    if (leftmost <= rightmost)
        box(leftmost, topmost, rightmost + w, bottommost + w);
    return drawn.within(QRect(0, 0, right, rows));
}

// Does one piece of work, or waits for some (or, given idle, tells that it would); false once the
// run is over.
bool TransitionRun::claim(std::unique_lock<std::mutex> &lock, int worker, bool *idle) {
    const std::uint64_t steps = setup_.steps;
    Batch *open = openedBatches_ > drawnBatches_
                      ? &batches_[static_cast<std::size_t>((openedBatches_ - 1) % kBatches)]
                      : nullptr;
    if (open != nullptr && !open->closed && (cancelled_ || nextStep_ >= steps))
        open->closed = true;

    // Batches are released for drawing in turn, each once all of it is worked out.
    if (releasedBatches_ < openedBatches_) {
        Batch &next = batches_[static_cast<std::size_t>(releasedBatches_ % kBatches)];
        if (next.closed && next.computed == next.chunks) {
            releaseDrawing(next);
            ++releasedBatches_;
            wake_.notify_all();
        }
    }
    // A band of its own first: the rows a worker draws stay in its cache from batch to batch.
    if (drawABand(lock, worker, true))
        return true;

    // A chunk of steps to work out.
    if (!cancelled_ && nextStep_ < steps) {
        if ((open == nullptr || open->closed) && openedBatches_ - drawnBatches_ < kBatches) {
            openBatch();
            open = &batches_[static_cast<std::size_t>((openedBatches_ - 1) % kBatches)];
        }
        if (open != nullptr && !open->closed) {
            Chunk &c = chunks_[static_cast<std::size_t>(open->firstChunk + open->chunks++)];
            c.first = nextStep_;
            c.count =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunkSteps, steps - c.first));
            c.E1 = nextE1_;
            nextE1_ = repeatedSum(nextE1_, setup_.curve.EDIF, c.count);
            nextStep_ += c.count;
            if (open->chunks == workers_ || nextStep_ >= steps)
                open->closed = true;
            ++running_;
            lock.unlock();
            compute(c, *open);
            lock.lock();
            --running_;
            ++open->computed;
            if (open->closed && open->computed == open->chunks)
                wake_.notify_all();
            return true;
        }
    }

    // Nothing else to do: another worker's band.
    if (drawABand(lock, worker, false))
        return true;

    if ((cancelled_ || nextStep_ >= steps) && drawnBatches_ == openedBatches_ && running_ == 0)
        return false;
    if (idle != nullptr)
        *idle = true;
    else
        wake_.wait(lock);
    return true;
}

// Draws a band of a released batch whose rows the batch before has drawn, one of the worker's own
// (band k is worker k's, modulo the workers) or any: a band held up (its worker preempted, say)
// holds up only the bands after it that share its rows. False when there is none.
bool TransitionRun::drawABand(std::unique_lock<std::mutex> &lock, int worker, bool own) {
    for (std::uint64_t seq = drawnBatches_; seq < releasedBatches_ && !paused_; ++seq) {
        Batch &b = batches_[static_cast<std::size_t>(seq % kBatches)];
        if (b.bandsTaken == b.bands)
            continue;
        const Batch *before = seq > drawnBatches_
                                  ? &batches_[static_cast<std::size_t>((seq - 1) % kBatches)]
                                  : nullptr;
        for (int band = own ? worker % workers_ : 0; band < b.bands; band += own ? workers_ : 1) {
            if (b.taken[static_cast<std::size_t>(band)] != 0 || !rowsDrawn(b, band, before))
                continue;
            b.taken[static_cast<std::size_t>(band)] = 1;
            ++b.bandsTaken;
            ++running_;
            ++bandsRunning_;
            const PicturePixels target = target_;
            lock.unlock();
            drawBand(b, band, target);
            lock.lock();
            --running_;
            --bandsRunning_;
            b.done[static_cast<std::size_t>(band)] = 1;
            ++b.bandsDone;
            while (drawnBatches_ < releasedBatches_) {
                Batch &oldest = batches_[static_cast<std::size_t>(drawnBatches_ % kBatches)];
                if (oldest.bandsDone < oldest.bands)
                    break;
                drawn(oldest);
            }
            wake_.notify_all();
            return true;
        }
    }
    return false;
}

void TransitionRun::openBatch() {
    Batch &b = batches_[static_cast<std::size_t>(openedBatches_++ % kBatches)];
    b.chunks = b.computed = 0;
    b.closed = false;
    b.bandsTaken = b.bandsDone = 0;
    cutBands(b);
    std::fill(b.taken.begin(), b.taken.end(), 0);
    std::fill(b.done.begin(), b.done.end(), 0);
}

// Bands of rows of about the same cost in the last batch drawn, each as high as a dot at least.
void TransitionRun::cutBands(Batch &b) {
    const int rows = static_cast<int>(lastCost_.size());
    const int minRows = dotAcross_;
    const int bands = maxBands_;
    std::uint64_t total = 0;
    for (std::uint32_t c : lastCost_)
        total += c + 1;
    b.bands = bands;
    std::fill(b.bandTop.begin(), b.bandTop.end(), rows);
    b.bandTop[0] = 0;
    int band = 0;
    std::uint64_t cost = 0;
    for (int r = 0; r < rows; ++r) {
        if (band < bands - 1) {
            const int in = r - b.bandTop[static_cast<std::size_t>(band)];
            const bool mustCut = rows - r == minRows * (bands - 1 - band);
            if (in >= minRows && (mustCut || cost >= total * static_cast<std::uint64_t>(band + 1) /
                                                         static_cast<std::uint64_t>(bands)))
                b.bandTop[static_cast<std::size_t>(++band)] = r;
        }
        cost += lastCost_[static_cast<std::size_t>(r)] + 1;
        b.bandOf[static_cast<std::size_t>(r)] = static_cast<std::uint16_t>(band);
    }
}

// Whether the batch before has drawn all the rows of this batch's band (none: it is drawn).
bool TransitionRun::rowsDrawn(const Batch &b, int band, const Batch *before) const {
    if (before == nullptr)
        return true;
    const int top = b.bandTop[static_cast<std::size_t>(band)];
    const int bottom = b.bandTop[static_cast<std::size_t>(band) + 1];
    if (top >= bottom)
        return true;
    const int first = before->bandOf[static_cast<std::size_t>(top)];
    const int last = before->bandOf[static_cast<std::size_t>(bottom - 1)];
    for (int k = first; k <= last; ++k)
        if (before->done[static_cast<std::size_t>(k)] == 0)
            return false;
    return true;
}

// The batch's chunks counted in order: how many points the run plotted before each.
void TransitionRun::releaseDrawing(Batch &b) {
    for (int k = 0; k < b.chunks; ++k) {
        Chunk &c = chunks_[static_cast<std::size_t>(b.firstChunk + k)];
        if (firstPlottedStep_ < 0 && c.firstPlotted >= 0)
            firstPlottedStep_ = static_cast<std::int64_t>(c.first) + c.firstPlotted;
        c.plottedBefore = plottedBefore_;
        plottedBefore_ += c.plotted;
        b.end = c.first + c.count;
        b.endE1 = c.E1After;
    }
    b.plottedEnd = plottedBefore_;
}

// The batch is drawn, and every one before it: what the picture holds is the run's steps up to
// its end.
void TransitionRun::drawn(Batch &b) {
    lastCost_ = b.cost;
    for (int band = 0; band < b.bands; ++band) {
        const QRect &box = b.boxes[static_cast<std::size_t>(band)];
        if (box.isValid())
            drawnBox_ |= box;
    }
    drawnOutcome_ = {b.end, b.plottedEnd, b.endE1};
    ++drawnBatches_;
}

// The rows a line of these ends touches, its box and what it costs a row: the pixels it has along
// a row, at least one.
TransitionRun::LineSpan TransitionRun::spanOf(const Line &l, int lineAcross) {
    const int dy = std::abs(l.y2 - l.y1), dx = std::abs(l.x2 - l.x1);
    return {std::min(l.y1, l.y2) - lineAcross, std::max(l.y1, l.y2) + lineAcross,
            std::min(l.x1, l.x2) - lineAcross, std::max(l.x1, l.x2) + lineAcross + 1,
            static_cast<std::uint32_t>(std::max(1, dx / std::max(dy, 1)))};
}

// The arithmetic of a chunk's steps, its dots sorted by band.
void TransitionRun::compute(Chunk &c, const Batch &b) {
    // Kept in locals: the dots' stores could otherwise be the chunk's or the geometry's fields.
    const RasterGeometry geometry = geometry_;
    const int width = geometry.width, height = geometry.height, w = dotAcross_;
    const bool levels = setup_.levelLines;
    Dot *const raw = c.raw;
    std::uint32_t *const rawOrder = c.rawOrder;
    Line *const lines = c.lines;
    LineRasterizer::Prepared *const ready = c.ready;
    LineSpan *const spans = c.spans;
    const int lineAcross = geometry.line.across();
    const auto readyFirst = static_cast<std::uint32_t>(TransitionRule::firstLineAfter(c.first));
    std::uint32_t nextReady = readyFirst;
    std::uint32_t plotted = 0, dots = 0;
    std::int64_t firstPlotted = -1;
    bool firstShows = false;
    double E1 = c.E1;
    const auto bands = static_cast<std::size_t>(b.bands);
    const bool sorting = bands > 1;
    const std::uint16_t *const bandOf = b.bandOf.data();
    std::uint32_t *const keptRaw = c.keptRaw;
    std::fill(c.bandStart.begin(), c.bandStart.begin() + static_cast<std::ptrdiff_t>(bands) + 1, 0);
    std::uint32_t *const perBand = c.bandStart.data() + 1;
    // A dot shows when some of it is on the picture. For its corner floor(p) - h, h = (w - 1) / 2,
    // that is h - w + 1 <= p < size + h in picture pixels, with p inside dotCorner()'s limit of
    // 1e6 either way: one test on each axis, in doubles, before the corner is worked out.
    const int h = (w - 1) / 2;
    constexpr double kLimit = 1e6;
    const double fromX = std::max(static_cast<double>(h - w + 1), std::nextafter(-kLimit, 0.0));
    const double toX = std::min(static_cast<double>(width) + h, kLimit);
    const double fromY = std::max(static_cast<double>(h - w + 1), std::nextafter(-kLimit, 0.0));
    const double toY = std::min(static_cast<double>(height) + h, kLimit);
    // Nearly every dot is whole inside the picture, its corner by truncation.
    const RasterGeometry::WholeDots whole(w, width, height);
    const double perUnitX = geometry.pixelsPerUnitX, perUnitY = geometry.pixelsPerUnitY;
    // Without level lines the loop keeps only the dots: a loop of its own, with fewer values to
    // hold across the arithmetic's calls.
    const auto walk = [&](auto withLevels) {
        constexpr bool levelsToo = decltype(withLevels)::value;
        forEachPlotted(
            setup_, c.first, c.count, E1,
            [&](std::uint64_t k, const TransitionPoint &p, float x, float y) {
                const std::uint32_t j = plotted++;
                const double px = static_cast<double>(x) * perUnitX;
                const double py = static_cast<double>(y) * perUnitY;
                bool shows = true;
                if (whole.hold(px, py)) [[likely]] {
                    raw[dots] = {whole.cornerOf(px), whole.cornerOf(py)};
                } else if (px >= fromX && px < toX && py >= fromY && py < toY) {
                    // floor(), as in dotCorner().
                    const int ix = static_cast<int>(px), iy = static_cast<int>(py);
                    raw[dots] = {(px < ix ? ix - 1 : ix) - h, (py < iy ? iy - 1 : iy) - h};
                } else {
                    shows = false;
                }
                if (shows) {
                    if constexpr (levelsToo)
                        rawOrder[dots] = j;
                    ++dots;
                }
                if (j == 0) [[unlikely]] {
                    firstPlotted = static_cast<std::int64_t>(k);
                    firstShows = shows;
                }
                if constexpr (levelsToo) {
                    Line &line = lines[j];
                    std::array<float, 4> e;
                    QPoint from, to;
                    if (levelLineEnds(p, setup_.CX, setup_.CY, e) &&
                        geometry.lineEnds(e[0], e[1], e[2], e[3], from, to))
                        line = {from.x(), from.y(), to.x(), to.y()};
                    else
                        line.x1 = kNoLine;
                    if (j == nextReady) {
                        const std::uint32_t q = (j - readyFirst) / 5;
                        LineRasterizer::Prepared &r = ready[q];
                        nextReady += 5;
                        if (line.x1 == kNoLine ||
                            !geometry.line.prepare(line.x1, line.y1, line.x2, line.y2, r)) {
                            r = LineRasterizer::Prepared{};
                            spans[q] = {INT_MAX, INT_MIN, 0, 0, 0};
                        } else {
                            spans[q] = spanOf(line, lineAcross);
                        }
                    }
                }
            });
    };
    if (levels)
        walk(std::true_type{});
    else
        walk(std::false_type{});
    c.plotted = plotted;
    c.readyFirst = readyFirst;
    c.firstPlotted = firstPlotted;
    c.E1After = E1;
    c.dotCount = dots;

    if (!sorting) {
        c.firstShows = firstShows;
        c.dots = c.raw;
        c.order = c.rawOrder;
        c.bandStart[0] = 0;
        c.bandStart[1] = dots;
        return;
    }
    // A long run goes round the same curve again and again, and a chunk draws most of its dots
    // and level lines many times over, at the same pixels. A shape that a later shape of the
    // chunk draws again, pixel for pixel, leaves nothing of its own on the picture, whatever was
    // drawn between them: every pixel it writes is written again after. So, walking back from the
    // chunk's end, a shape seen already (later) is left out; the bands draw the last of each.
    // The shapes seen are kept in small tables, a slot a shape: one that pushes another out only
    // lets a repeat through.
    constexpr int kSeenBits = 11, kSeenLineBits = 9;
    thread_local std::vector<std::uint64_t> seen(std::size_t(1) << kSeenBits);
    thread_local std::vector<Line> seenLines(std::size_t(1) << kSeenLineBits);
    // No dot's corner is this far out: its top would be INT_MAX.
    std::fill(seen.begin(), seen.end(), ~std::uint64_t(0) >> 1);
    const auto slot = [](std::uint64_t key, int bits) {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - bits));
    };
    const auto keyOf = [](int x, int y) {
        return std::uint64_t(static_cast<std::uint32_t>(x)) << 32 | static_cast<std::uint32_t>(y);
    };
    // The dots kept, by their place in raw, go to the end of keptRaw, the last first: from kept on,
    // they are in the steps' order.
    std::uint32_t kept = dots;
    for (std::uint32_t i = dots; i-- > 0;) {
        const Dot d = raw[i];
        // The dot's two ints as they lie in memory: any key that tells dots apart will do.
        std::uint64_t key;
        std::memcpy(&key, &d, sizeof key);
        std::uint64_t &was = seen[slot(key, kSeenBits)];
        if (was == key)
            continue;
        was = key;
        // The first and last bands it falls in: a band is as high as a dot at least.
        const std::uint32_t first = bandOf[std::max(d.top, 0)];
        const std::uint32_t last = bandOf[std::min(d.top + w, height) - 1];
        ++perBand[first];
        if (last != first)
            ++perBand[last];
        keptRaw[--kept] = i;
    }
    c.firstShows = firstShows && kept < dots && keptRaw[kept] == 0;
    if (levels && plotted > readyFirst) {
        std::fill(seenLines.begin(), seenLines.end(), Line{kNoLine, 0, 0, 0});
        for (std::uint32_t q = (plotted - 1 - readyFirst) / 5 + 1; q-- > 0;) {
            if (spans[q].top > spans[q].bottom)
                continue;
            const Line &l = lines[readyFirst + 5 * q];
            Line &was = seenLines[slot(keyOf(l.x1, l.y1) * 3 + keyOf(l.x2, l.y2), kSeenLineBits)];
            if (was.x1 == l.x1 && was.y1 == l.y1 && was.x2 == l.x2 && was.y2 == l.y2)
                spans[q] = {INT_MAX, INT_MIN, 0, 0, 0};
            else
                was = l;
        }
    }

    // Sorted by band, the steps' order kept within each, from the bands counted above.
    std::uint32_t *const start = c.bandStart.data();
    std::uint32_t *const filled = c.filled.data();
    for (std::size_t band = 0; band < bands; ++band) {
        start[band + 1] += start[band];
        filled[band] = start[band];
    }
    Dot *const sorted = c.sorted;
    std::uint32_t *const sortedOrder = c.sortedOrder;
    for (std::uint32_t n = kept; n < dots; ++n) {
        const std::uint32_t i = keptRaw[n];
        const Dot d = raw[i];
        const std::uint32_t first = bandOf[std::max(d.top, 0)];
        const std::uint32_t last = bandOf[std::min(d.top + w, height) - 1];
        std::uint32_t at = filled[first]++;
        sorted[at] = d;
        if (levels)
            sortedOrder[at] = rawOrder[i];
        if (last != first) {
            at = filled[last]++;
            sorted[at] = d;
            if (levels)
                sortedOrder[at] = rawOrder[i];
        }
    }
    c.dots = c.sorted;
    c.order = c.sortedOrder;
}

// Draws a band's dots and level lines of every chunk of the batch, in the steps' order, into the
// picture, and keeps what each of its rows cost: a dot one for each of its rows, a level line the
// pixels it has along a row for each row it crosses.
void TransitionRun::drawBand(Batch &b, int band, const PicturePixels &picture) {
    // Kept in locals, as in drawSteps(): a pixel's store could otherwise be any field, and each
    // would be read again after it.
    const PicturePixels target = picture;
    const int top = b.bandTop[static_cast<std::size_t>(band)];
    const int bottom = b.bandTop[static_cast<std::size_t>(band) + 1];
    const int rowsTo = std::min(bottom, target.height);
    const int right = std::min(geometry_.width, target.width);
    const int w = dotAcross_;
    const int lineAcross = geometry_.line.across();
    const bool levels = setup_.levelLines;
    const uchar pointValue = RasterSurface::storedIndex(rule_.pointColour());
    const uchar firstValue = RasterSurface::storedIndex(rule_.firstPointColour());
    const uchar lineValue = RasterSurface::storedIndex(rule_.lineColour());
    // A dot counts on its top row in the band, a line on each row of the band it crosses (kept
    // as differences from the row above).
    // Counted in the worker's own rows, from the band's top, and only then written into the
    // batch's: the rows next to the band's ends are other workers' and share cache lines with them.
    thread_local std::vector<std::uint32_t> counts;
    const int rows = std::max(bottom - top, 0);
    counts.assign(2 * static_cast<std::size_t>(rows), 0);
    std::uint32_t *const cost = counts.data();
    std::uint32_t *const lineCost = cost + rows;
    // The dots' corners, lowest and highest, and the lines' box, in plain locals: as the fields
    // of a box they were gathered into one 16-byte store and read back 8 bytes at a time.
    int leftmost = INT_MAX, topmost = INT_MAX, rightmost = INT_MIN, bottommost = INT_MIN;
    int linesLeft = INT_MAX, linesTop = INT_MAX, linesRight = INT_MIN, linesBottom = INT_MIN;
    const auto dot = [&](Dot d, uchar value) __attribute__((always_inline)) {
        fillDot(target, d.left, d.top, w, right, top, rowsTo, value);
        leftmost = std::min(leftmost, d.left);
        topmost = std::min(topmost, d.top);
        rightmost = std::max(rightmost, d.left);
        bottommost = std::max(bottommost, d.top);
        cost[std::max(d.top, top) - top] += static_cast<std::uint32_t>(w);
    };
    const LineRasterizer &rasterizer = geometry_.line;
    const LineRasterizer::Window window{0, top, right, rowsTo};
    uchar *const bits = target.bits;
    const qsizetype stride = target.stride;
    const auto put = [bits, stride, lineValue](int x, int y) { bits[y * stride + x] = lineValue; };
    // A line's pixels in the band, its box and its cost on the band's rows.
    const auto account = [&](const LineSpan &s) {
        linesLeft = std::min(linesLeft, s.left);
        linesTop = std::min(linesTop, s.top);
        linesRight = std::max(linesRight, s.right);
        linesBottom = std::max(linesBottom, s.bottom + 1);
        const int rowFrom = std::max(s.top, top), rowTo = std::min(s.bottom + 1, bottom);
        if (rowFrom >= rowTo)
            return;
        lineCost[rowFrom - top] += s.perRow;
        if (rowTo < bottom)
            lineCost[rowTo - top] -= s.perRow;
    };
    const auto drawLine = [&](const LineRasterizer::Prepared &ready, const LineSpan &s) {
        rasterizer.trace(ready, window, put);
        account(s);
    };
    // A line not made ready: clipped here.
    const auto line = [&](const Line &l) {
        if (l.x1 == kNoLine)
            return;
        const LineSpan s = spanOf(l, lineAcross);
        if (s.bottom < top || s.top >= bottom)
            return;
        rasterizer.trace(l.x1, l.y1, l.x2, l.y2, window, put);
        account(s);
    };

    for (int k = 0; k < b.chunks; ++k) {
        const Chunk &c = chunks_[static_cast<std::size_t>(b.firstChunk + k)];
        const bool runsFirst = c.plottedBefore == 0 && c.plotted > 0;
        const Dot *const dots = c.dots;
        std::uint32_t i = c.bandStart[static_cast<std::size_t>(band)];
        const std::uint32_t end = c.bandStart[static_cast<std::size_t>(band) + 1];
        if (!levels) {
            // The first dot of the band is the run's first point only if that one is first in
            // every band it touches.
            if (runsFirst && c.firstShows && i < end && dots[i].left == c.raw[0].left &&
                dots[i].top == c.raw[0].top)
                dot(dots[i++], firstValue);
            for (; i < end; ++i)
                dot(dots[i], pointValue);
            continue;
        }
        // Each level line after its own step's dot and before the next.
        const std::uint32_t *const order = c.order;
        const std::uint32_t plotted = c.plotted;
        std::uint64_t next = TransitionRule::firstLineAfter(c.plottedBefore);
        if (next == c.readyFirst) {
            // The lines made ready, passed by from their spans alone.
            const LineRasterizer::Prepared *ready = c.ready;
            const LineSpan *span = c.spans;
            const auto nextLine = [&] {
                const LineSpan s = *span;
                if (s.bottom >= top && s.top < bottom)
                    drawLine(*ready, s);
                next += 5;
                ++ready;
                ++span;
            };
            for (; i < end; ++i) {
                const std::uint32_t j = order[i];
                while (next < j)
                    nextLine();
                dot(dots[i], runsFirst && j == 0 ? firstValue : pointValue);
            }
            while (next < plotted)
                nextLine();
            continue;
        }
        const Line *const lines = c.lines;
        for (; i < end; ++i) {
            const std::uint32_t j = order[i];
            for (; next < j; next += 5)
                line(lines[next]);
            dot(dots[i], runsFirst && j == 0 ? firstValue : pointValue);
        }
        for (; next < plotted; next += 5)
            line(lines[next]);
    }
    DrawnBox drawn;
    if (leftmost <= rightmost)
        drawn.add(leftmost, topmost, rightmost + w, bottommost + w);
    if (linesLeft <= linesRight)
        drawn.add(linesLeft, linesTop, linesRight, linesBottom);
    std::uint32_t sum = 0;
    for (int r = 0; r < rows; ++r) {
        sum += lineCost[r];
        b.cost[static_cast<std::size_t>(top + r)] = cost[r] + sum;
    }
    // Within the band and the picture.
    b.boxes[static_cast<std::size_t>(band)] = drawn.within(QRect(0, top, right, rowsTo - top));
}

// The surface is about to use its picture: no drawing is under way until it lets go.
void TransitionRun::hold() {
    if (holds_++ == 0 && !idleHold_)
        pauseDrawing();
}

void TransitionRun::release() {
    if (--holds_ == 0 && !idleHold_)
        resumeDrawing();
}

void TransitionRun::holdUntilIdle() {
    if (idleHold_)
        return;
    if (holds_ == 0)
        pauseDrawing();
    idleHold_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            idleHold_ = false;
            if (holds_ == 0)
                resumeDrawing();
        },
        Qt::QueuedConnection);
}

void TransitionRun::pauseDrawing() {
    if (!started_ || finished_)
        return;
    std::unique_lock lock(mutex_);
    paused_ = true;
    wake_.wait(lock, [this] { return bandsRunning_ == 0; });
}

// Drawing goes on, into the picture as it is now.
void TransitionRun::resumeDrawing() {
    if (!started_ || finished_)
        return;
    const PicturePixels target = raster_.pixels();
    std::lock_guard lock(mutex_);
    target_ = target;
    paused_ = false;
    wake_.notify_all();
}

void TransitionRun::tick() {
    TransitionOutcome drawn;
    QRect box;
    {
        std::lock_guard lock(mutex_);
        drawn = drawnOutcome_;
        std::swap(box, drawnBox_);
    }
    if (drawn.steps == outcome_.steps)
        return;
    outcome_ = drawn;
    raster_.drawnElsewhere(box);
    if (changed_)
        changed_();
}

void TransitionRun::ended() {
    if (finished_)
        return;
    QRect box;
    {
        std::lock_guard lock(mutex_);
        outcome_ = drawnOutcome_;
        std::swap(box, drawnBox_);
    }
    finished_ = true;
    drawTimer_.stop();
    raster_.drawnElsewhere(box);
    if (changed_)
        changed_();
}
