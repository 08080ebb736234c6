// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/longtask.h"
#include "plot/transition.h"
#include "surface/surface.h"

#include <QObject>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RasterSurface;
class TransitionRun;

// The values an activation draws its figure from.
struct FigureValues {
    float P1 = 0;                          // the degree-to-radian factor
    double Va = 0, Vb = 0, Vc = 0, Vd = 0; // semi-axes of A and B
    double ox = 0, oy = 0;                 // O′
    double Incr = 0;                       // the height-to-width ratio of the calibration
};

// Where the figure puts O, in surface units.
struct FigureOrigin {
    float CX = 0, CY = 0;
};

// An activation's drawing before its transition curve: the scale (150 units across, 150 × Incr
// down), the solid axes through O, the dotted axes through O′ and ellipses A and B at whole
// degrees in the colour given. The pen is left at width 1, dotted.
FigureOrigin drawFigure(Surface &surface, const FigureValues &values, int colour);

// How a surface stood when a drawing began: its client area, its device pixel ratio, its scale
// and its pen.
struct SurfaceSetting {
    QSize size;
    qreal ratio = 1;
    float scaleWidth = 0, scaleHeight = 0;
    int penWidth = 1;
    Surface::PenStyle penStyle = Surface::PenStyle::Solid;

    static SurfaceSetting of(const RasterSurface &surface);
};

// What the plot screen's retained picture was drawn from since it was last cleared: each
// activation's figure and each transition run as far as it went, with the surface's setting
// before each and the colours. Its size grows with the number of drawings, never with their
// steps, and drawn again through the same routines it gives the same picture.
class PlotRecord {
public:
    struct Entry {
        enum class Kind { Figure, Transition } kind = Kind::Figure;
        SurfaceSetting setting;
        // An activation's figure, in the colour index it was drawn in.
        FigureValues figure;
        int figureColour = 0;
        // A transition run: its steps as far as it went, the colour index as it stood when its
        // steps began and, when known, how many of them were plotted.
        TransitionSetup run;
        qint16 colourIndex = 0;
        std::optional<std::uint64_t> plotted;
    };

    void clear() { entries_.clear(); }
    void addFigure(const SurfaceSetting &setting, const FigureValues &values, int colour);
    void addTransition(const SurfaceSetting &setting, const TransitionSetup &reached,
                       qint16 colourIndex, std::optional<std::uint64_t> plotted);

    const std::vector<Entry> &entries() const { return entries_; }
    bool isEmpty() const { return entries_.empty(); }
    // The steps of every run: what drawing the record again costs.
    std::uint64_t steps() const;
    // How many points and lines the drawings hand to the surface, shown or not; the count stops
    // once past `enough`. Runs whose plotted points were not counted as they were drawn are short,
    // and counted again.
    std::uint64_t shapes(std::uint64_t enough = UINT64_MAX) const;

    // Where an entry is drawn again: given the entry's setting, gives the surface a client area
    // (and, a raster surface, a device pixel ratio) to draw it on.
    using Place = std::function<void(const SurfaceSetting &)>;
    // Sets the surface as it stood before the entry: placed, then its scale and pen.
    static void setUp(Surface &surface, const Entry &entry, const Place &place);

private:
    std::vector<Entry> entries_;
};

// Draws a record again, one entry after the other, on any surface and on this thread.
void drawRecord(const PlotRecord &record, Surface &surface, const PlotRecord::Place &place);

// Draws a record again on a raster surface: runs of more steps than parallelFrom are spread over
// the thread pool as the screen's are, the rest step by step. Cancelled, it stops after the run
// under way has drawn its first steps, and the picture is not the record's.
class RecordDrawing : public LongTask {
public:
    RecordDrawing(const PlotRecord &record, RasterSurface &raster, PlotRecord::Place place,
                  std::uint64_t parallelFrom);
    ~RecordDrawing() override;

    void start(std::function<void()> changed) override;
    void cancel() override;
    void finishNow() override;
    bool finished() const override { return finished_; }
    std::uint64_t done() const override;
    std::uint64_t total() const override { return total_; }

    bool cancelled() const { return cancelled_; }
    // Stopped as cancelled because a run's buffers could not be had.
    bool failed() const { return failed_; }

private:
    void advance();
    void runEnded();
    void finish();

    const PlotRecord &record_;
    RasterSurface &raster_;
    const PlotRecord::Place place_;
    const std::uint64_t parallelFrom_;
    const std::uint64_t total_;
    std::function<void()> changed_;
    QObject context_; // for the calls queued after a run's last report
    std::unique_ptr<TransitionRun> run_;
    std::size_t next_ = 0;
    std::uint64_t done_ = 0;
    bool cancelled_ = false;
    bool failed_ = false;
    bool finished_ = false;
};
