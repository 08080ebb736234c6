// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/longtask.h"
#include "plot/transition.h"
#include "plot/transitionrule.h"
#include "surface/rastersurface.h"

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class Surface;

// What a run leaves behind: how many steps it made, the blend angle after them, and how many of
// them were plotted.
struct TransitionOutcome {
    std::uint64_t steps = 0;
    std::uint64_t plotted = 0;
    double E1 = 0;
};

// The run on one thread, step after step, on any surface, from the blend angle E1 (0 at a run's
// start) and the colour index as it stands, both left as the steps leave them; so is the pen.
void drawTransitionSteps(Surface &surface, const TransitionSetup &setup, qint16 &colourIndex,
                         double &E1);

// A run too long to hold the event loop for, spread over as many workers as the runs' pool may
// have threads (runPool()): Qt's pool stays free for what Qt itself spreads over it (a large
// picture's painting, say), which a worker that waits for the event loop to turn would otherwise
// hold up. The run goes on with the threads the pool could start; with none, on the
// user-interface thread, a slice of at most kSlice at a time between the event loop's turns.
//
// The steps go in chunks, and the chunks in batches of one chunk a worker. A chunk's arithmetic
// finds its plotted points' dots and level lines, leaves out each that a later one of the chunk
// draws again pixel for pixel, and sorts the dots by the band of rows they fall in: each batch cuts
// the picture into a band a worker, of rows that cost about the same to draw in the batches before.
// Once a batch's arithmetic is done, each worker draws into the picture the dots and lines of a
// band, chunk after chunk and within a chunk in the steps' order, with plain writes: no two workers
// write the same pixel at once, and each pixel sees what the steps drawn in order would leave on
// it. A band is drawn once the batch before has drawn its rows, while the next batches are worked
// out.
//
// The picture is drawn into as it stands, as the surface's writer: while the surface reads or
// changes its picture itself (a repaint, a resize), no drawing is under way. Every 150 ms the
// surface is told to show what was drawn. On cancel the chunks under way are finished and drawn and
// no other begins: what is drawn is the run's first steps, whole.
//
// A run of one worker has no bands and no buffers: it draws each chunk's steps as it works them
// out, in order.
class TransitionRun : public QObject, public LongTask, private PictureWriter {
public:
    // The run draws on the raster's picture, from the colour index as it stands. Its buffers are
    // taken here, whole: throws std::bad_alloc when they cannot be had, and nothing is drawn.
    TransitionRun(RasterSurface &raster, const TransitionSetup &setup, qint16 colourIndex);
    ~TransitionRun() override;

    void start(std::function<void()> changed) override;
    void cancel() override;
    void finishNow() override;
    bool finished() const override { return finished_; }
    std::uint64_t done() const override { return outcome_.steps; }
    std::uint64_t total() const override { return setup_.steps; }

    const TransitionOutcome &outcome() const { return outcome_; }
    const TransitionRule &rule() const { return rule_; }

    // Steps a chunk takes, and how often what was drawn is shown.
    static constexpr std::uint32_t kChunkSteps = 8192;
    static constexpr int kDrawInterval = 150; // ms
    // The longest slice of a run worked on the user-interface thread, when no worker thread
    // could be had.
    static constexpr int kSlice = 20; // ms

private:
    struct Dot {
        int left, top;
    };
    struct Line {
        int x1, y1, x2, y2; // x1 == kNoLine: not drawn
    };
    static constexpr int kNoLine = INT_MIN;
    // A level line made ready: the rows it may touch, top to bottom (none when top > bottom), the
    // columns of its box and what it costs a row, all a band needs to pass it by or draw it.
    struct LineSpan {
        int top, bottom, left, right;
        std::uint32_t perRow;
    };
    struct Chunk;
    struct Batch;
    class Buffers;

    void work();
    bool claim(std::unique_lock<std::mutex> &lock, int worker, bool *idle = nullptr);
    void workHere();
    bool drawAChunk(std::unique_lock<std::mutex> &lock, bool *idle = nullptr);
    QRect drawSteps(std::uint64_t first, std::uint32_t count, double &E1, std::uint64_t &plotted,
                    const PicturePixels &target) const;
    bool drawABand(std::unique_lock<std::mutex> &lock, int worker, bool own);
    void openBatch();
    void cutBands(Batch &batch);
    void releaseDrawing(Batch &batch);
    bool rowsDrawn(const Batch &batch, int band, const Batch *before) const;
    static LineSpan spanOf(const Line &line, int lineAcross);
    void compute(Chunk &chunk, const Batch &batch);
    void drawBand(Batch &batch, int band, const PicturePixels &target);
    void drawn(Batch &batch);
    void hold() override;
    void release() override;
    void holdUntilIdle() override;
    void pauseDrawing();
    void resumeDrawing();
    void tick();
    void ended();

    RasterSurface &raster_;
    const TransitionSetup setup_;
    const TransitionRule rule_;
    // The scale, picture size and pen widths the run began with: a window resized meanwhile
    // changes the surface's mapping, but every step of one run is drawn at one scale. A new device
    // pixel ratio waits for the run's end (the surface's ratio is held).
    const RasterGeometry geometry_;
    const int dotAcross_;
    const int workers_;
    const int maxBands_;
    std::function<void()> changed_;
    QTimer drawTimer_;

    std::unique_ptr<Buffers> buffers_;
    std::vector<Chunk> chunks_;           // the slots: workers_ a batch
    std::vector<Batch> batches_;          // three, in turn
    std::vector<std::uint32_t> lastCost_; // the rows' drawing cost in the last batch drawn

    // What the workers share, under the mutex.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t nextStep_ = 0;
    double nextE1_ = 0;
    std::uint64_t openedBatches_ = 0; // batches opened, and drawn
    std::uint64_t releasedBatches_ = 0;
    std::uint64_t drawnBatches_ = 0;
    std::uint64_t plottedBefore_ = 0; // in the batches released for drawing
    std::int64_t firstPlottedStep_ = -1;
    int running_ = 0;      // workers at work
    int bandsRunning_ = 0; // of them, drawing
    int alive_ = 0;        // workers begun and not ended
    int workersBegun_ = 0;
    bool paused_ = false; // the surface uses its picture: no drawing begins
    bool cancelled_ = false;
    PicturePixels target_;
    TransitionOutcome drawnOutcome_;
    QRect drawnBox_; // the pixels drawn since the last showing

    // The user-interface thread's.
    bool started_ = false;
    int holds_ = 0;         // the surface's
    bool idleHold_ = false; // until the event loop turns
    bool finished_ = false;
    TransitionOutcome outcome_;
};
