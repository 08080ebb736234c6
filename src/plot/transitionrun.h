// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/longtask.h"
#include "plot/transition.h"
#include "plot/transitionrule.h"
#include "surface/rastersurface.h"

#include <QFuture>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <memory>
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

// A key for each pixel of a run's picture, in zeroed pages of their own, mapped when the run
// begins and given back whole when it ends; only the pages the run touches become resident. Taken
// from malloc, the buffer (8 MB at 1920 x 1080) would, once freed, raise glibc's threshold for
// blocks mapped apart to its size, and with it the threshold for giving memory back: from then on
// the blocks up to that size that the program and the pool's threads free would mostly be kept in
// malloc's heaps, not given back.
class PixelKeys {
public:
    explicit PixelKeys(std::size_t count);
    ~PixelKeys();
    PixelKeys(const PixelKeys &) = delete;
    PixelKeys &operator=(const PixelKeys &) = delete;

    std::uint32_t &operator[](std::size_t k) const { return keys_[k]; }

private:
    std::uint32_t *keys_ = nullptr;
    std::size_t bytes_ = 0;
};

// A run too long to hold the event loop for. The arithmetic of the steps and the pixels they
// set are spread over Qt's thread pool in chunks of steps. Each chunk raises, for each pixel it
// touches, a key that grows with the step and puts a step's level line after its point; the
// greatest key of a pixel is the last thing drawn on it, so a few times a second the keys become
// the picture's colours, and the picture is the one the steps drawn in order would make. On
// cancel the chunks under way are finished and drawn and no other begins: what is drawn is the
// run's first steps, whole.
class TransitionRun : public QObject, public LongTask {
public:
    // The run draws on the raster's picture, from the colour index as it stands.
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

    // Steps a chunk takes, and how often the keys are turned into colours.
    static constexpr std::uint32_t kChunkSteps = 32768;
    static constexpr int kDrawInterval = 150; // ms

private:
    struct Chunk;
    void launch(Chunk &chunk, QFuture<void> &job, void (TransitionRun::*pass)(Chunk &) const,
                bool Chunk::*done);
    void jobDone();
    void pump();
    void beginGeneration();
    void drawGeneration();
    void pointPass(Chunk &chunk) const;
    void linePass(Chunk &chunk) const;
    void drawLevelLine(Chunk &chunk, std::uint64_t base, std::uint32_t step) const;
    void raise(int x, int y, std::uint32_t key) const;

    RasterSurface &raster_;
    const TransitionSetup setup_;
    const TransitionRule rule_;
    // One colour for every point and no level line: the order does not matter, and every point
    // raises the same key, so a pixel is written once.
    const bool pointsOnly_;
    std::function<void()> changed_;
    QTimer drawTimer_;
    int maxJobs_ = 1;

    // The scale, picture size and pen widths the run began with: a window resized meanwhile
    // changes the surface's mapping, but every step of one run is drawn at one scale. A new device
    // pixel ratio waits for the run's end (the surface's ratio is held).
    const RasterGeometry geometry_;

    // The generation: chunks launched since the keys were last turned into colours. Keys count
    // steps from its first one.
    const PixelKeys keys_;
    std::uint64_t generationStart_ = 0;
    std::deque<std::unique_ptr<Chunk>> chunks_;
    std::size_t ordered_ = 0; // chunks whose plotted points have been counted in order
    int running_ = 0;

    std::uint64_t nextStep_ = 0;
    double nextE1_ = 0;
    std::uint64_t plottedOrdered_ = 0;
    std::int64_t firstPlottedStep_ = -1;
    bool drawDue_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
    TransitionOutcome outcome_;
};
