// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plotrecord.h"

#include "plot/bounds.h"
#include "plot/transitionrun.h"
#include "surface/rastersurface.h"

#include <cmath>
#include <new>

// Works from its arguments alone, so the same values give the same calls on whatever surface is
// passed. It sets scale and pen itself, overriding what PlotRecord::setUp restored just before.
FigureOrigin drawFigure(Surface &surface, const FigureValues &v, int colour) {
    surface.selectUnit(Surface::Unit::Centimetre);
    surface.setPenWidth(2);
    surface.setScaleWidth(150);
    surface.setScaleHeight(toSingle(surface.scaleWidth() * v.Incr));
    const float width = surface.scaleWidth();
    // With Incr 0.5 the area is 150 by 75 units, and O falls at (85, 37.5).
    const float CX = width / 2 + 10;
    const float height = surface.scaleHeight();
    const float CY = height / 2;

    // The axes through O, then the dotted axes through O'.
    surface.line(CX, 0, CX, height);
    surface.line(0, CY, width, CY);
    surface.setPenWidth(1);
    surface.setPenStyle(Surface::PenStyle::Dotted);
    const float xB = toSingle(CX + v.ox), yB = toSingle(CY - v.oy);
    if (finiteEnds(xB, 0, xB, height))
        surface.line(xB, 0, xB, height);
    if (finiteEnds(0, yB, width, yB))
        surface.line(0, yB, width, yB);

    // Both ellipses at whole degrees of the parametric angle; B's point is dropped whenever A's is.
    for (int i = 0; i <= 360; ++i) {
        const float theta = v.P1 * static_cast<float>(i);
        const double c = std::cos(static_cast<double>(theta));
        const double s = std::sin(static_cast<double>(theta));
        const double xA = v.Va * c, yA = v.Vb * s;
        if (outside(xA, CX) || outside(yA, CY))
            continue;
        surface.point(toSingle(CX + xA), toSingle(CY - yA), colour);
        const double xB = v.ox + v.Vc * c, yB = v.oy + v.Vd * s;
        if (outside(xB, CX) || outside(yB, CY))
            continue;
        surface.point(toSingle(CX + xB), toSingle(CY - yB), colour);
    }
    return {CX, CY};
}

SurfaceSetting SurfaceSetting::of(const RasterSurface &surface) {
    // The values are matched to the fields by position, so this order must follow the declaration.
    // A swap of the two scales would still compile.
    return {surface.size(),        surface.devicePixelRatio(), surface.scaleWidth(),
            surface.scaleHeight(), surface.penWidth(),         surface.penStyle()};
}

// The transition fields keep their defaults, since they are read only for entries of the other
// kind.
void PlotRecord::addFigure(const SurfaceSetting &setting, const FigureValues &values, int colour) {
    Entry e;
    e.kind = Entry::Kind::Figure;
    e.setting = setting;
    e.figure = values;
    e.figureColour = colour;
    entries_.push_back(e);
}

// The steps in reached are what steps() adds up and what a redraw repeats, so a run cut short has
// to come with the steps it made. Without plotted, shapes() must draw the run to count it.
void PlotRecord::addTransition(const SurfaceSetting &setting, const TransitionSetup &reached,
                               qint16 colourIndex, std::optional<std::uint64_t> plotted) {
    Entry e;
    e.kind = Entry::Kind::Transition;
    e.setting = setting;
    e.run = reached;
    e.colourIndex = colourIndex;
    e.plotted = plotted;
    entries_.push_back(e);
}

std::uint64_t PlotRecord::steps() const {
    std::uint64_t n = 0;
    for (const Entry &e : entries_)
        n += e.kind == Entry::Kind::Transition ? e.run.steps : 0;
    return n;
}

namespace {

// Counts what is handed to it, and draws nothing.
class CountingSurface final : public Surface {
public:
    std::uint64_t shapes = 0;
    void selectUnit(Unit) override {}
    // The scale is kept because drawFigure reads it back to place the axes and O.
    void setScaleWidth(float w) override { width_ = w; }
    void setScaleHeight(float h) override { height_ = h; }
    float scaleWidth() const override { return width_; }
    float scaleHeight() const override { return height_; }
    void setPenWidth(int) override {}
    void setPenStyle(PenStyle) override {}
    void point(float, float, int) override { ++shapes; }
    void line(float, float, float, float, std::optional<int>) override { ++shapes; }
    void clear() override {}

private:
    float width_ = 1, height_ = 1;
};

} // namespace

std::uint64_t PlotRecord::shapes(std::uint64_t enough) const {
    std::uint64_t n = 0;
    for (const Entry &e : entries_) {
        // Tested only between entries, so the result can pass the limit by as much as one whole
        // entry.
        if (n >= enough)
            break;
        // A known count spares drawing the run: 12 plotted points with level lines make 12 + 12 /
        // 5 = 14 shapes.
        if (e.kind == Entry::Kind::Transition && e.plotted) {
            // Every fifth plotted point has its level line.
            n += *e.plotted + (e.run.levelLines ? *e.plotted / 5 : 0);
            continue;
        }
        CountingSurface counted;
        setUp(counted, e, [](const SurfaceSetting &) {});
        if (e.kind == Entry::Kind::Figure) {
            drawFigure(counted, e.figure, e.figureColour);
        } else {
            qint16 colour = e.colourIndex;
            double E1 = 0;
            drawTransitionSteps(counted, e.run, colour, E1);
        }
        n += counted.shapes;
    }
    return n;
}

void PlotRecord::setUp(Surface &surface, const Entry &entry, const Place &place) {
    const SurfaceSetting &s = entry.setting;
    // Placing goes first because it may change the client area and the pixel ratio; scale and pen
    // are then set on the surface the entry will really use.
    place(s);
    surface.setScaleWidth(s.scaleWidth);
    surface.setScaleHeight(s.scaleHeight);
    surface.setPenWidth(s.penWidth);
    surface.setPenStyle(s.penStyle);
}

namespace {

void drawEntry(const PlotRecord::Entry &e, Surface &surface) {
    if (e.kind == PlotRecord::Entry::Kind::Figure) {
        drawFigure(surface, e.figure, e.figureColour);
    } else {
        // The index is copied, so the entry keeps its starting colour and can be drawn any number
        // of times.
        qint16 colour = e.colourIndex;
        double E1 = 0;
        drawTransitionSteps(surface, e.run, colour, E1);
    }
}

} // namespace

void drawRecord(const PlotRecord &record, Surface &surface, const PlotRecord::Place &place) {
    for (const PlotRecord::Entry &e : record.entries()) {
        PlotRecord::setUp(surface, e, place);
        drawEntry(e, surface);
    }
}

// The record and the raster are held by reference and must outlive this object. The total is taken
// now, so the record should not change while it is being drawn.
RecordDrawing::RecordDrawing(const PlotRecord &record, RasterSurface &raster,
                             PlotRecord::Place place, std::uint64_t parallelFrom)
    : record_(record), raster_(raster), place_(std::move(place)), parallelFrom_(parallelFrom),
      total_(record.steps()) {}

// An unfinished drawing still reports through changed_ from here, so whatever that callback uses
// must still exist.
RecordDrawing::~RecordDrawing() {
    finishNow();
}

// If no run is long enough for the pool, everything is drawn inside this call and changed is
// called before it returns.
void RecordDrawing::start(std::function<void()> changed) {
    changed_ = std::move(changed);
    advance();
}

std::uint64_t RecordDrawing::done() const {
    return done_ + (run_ ? run_->done() : 0);
}

// Draws the entries in turn until one is a long run, which goes on on the pool.
void RecordDrawing::advance() {
    const auto &entries = record_.entries();
    while (!cancelled_ && next_ < entries.size()) {
        // next_ moves on before the entry is drawn, so runEnded resumes with the following one and
        // finishNow can tell whether entries remain.
        const PlotRecord::Entry &e = entries[next_++];
        PlotRecord::setUp(raster_, e, place_);
        // A run of exactly parallelFrom_ steps is still drawn here, on the calling thread.
        if (e.kind == PlotRecord::Entry::Kind::Transition && e.run.steps > parallelFrom_) {
            try {
                run_ = std::make_unique<TransitionRun>(raster_, e.run, e.colourIndex);
            } catch (const std::bad_alloc &) {
                failed_ = cancelled_ = true;
                break;
            }
            // runEnded destroys the run, so it is queued rather than called from inside the run's
            // own report. A call still pending is dropped along with context_.
            run_->start([this] {
                if (changed_)
                    changed_();
                // The run is done with its own call only once this one returns.
                if (run_ && run_->finished())
                    QMetaObject::invokeMethod(
                        &context_, [this] { runEnded(); }, Qt::QueuedConnection);
            });
            return;
        }
        drawEntry(e, raster_);
        if (e.kind == PlotRecord::Entry::Kind::Transition)
            done_ += e.run.steps;
    }
    finish();
}

void RecordDrawing::runEnded() {
    // Several reports may have queued this call. A late one finds no run, or the next one still
    // under way, and must leave it alone.
    if (!run_ || !run_->finished())
        return;
    done_ += run_->done();
    run_.reset();
    if (cancelled_)
        finish();
    else
        advance();
}

// With a run under way this only asks it to stop, and the end comes later through runEnded;
// otherwise the drawing finishes at once.
void RecordDrawing::cancel() {
    cancelled_ = true;
    if (run_)
        run_->cancel();
    else if (!finished_)
        finish();
}

void RecordDrawing::finishNow() {
    if (finished_)
        return;
    // Decided before the run is stopped, because afterwards it would count as finished anyway. If
    // the last run is complete and only its queued runEnded is outstanding, the drawing is whole
    // and not cancelled.
    cancelled_ = cancelled_ || next_ < record_.entries().size() || (run_ && !run_->finished());
    if (run_) {
        run_->finishNow();
        done_ += run_->done();
        run_.reset();
    }
    finish();
}

void RecordDrawing::finish() {
    if (finished_)
        return;
    // Set before the callback, which thus sees finished() true, and a second call to finish()
    // reports nothing more.
    finished_ = true;
    if (changed_)
        changed_();
}
