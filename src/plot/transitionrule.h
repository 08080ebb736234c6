// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <optional>

// What a run of the transition draws with, whichever way its steps are drawn, one by one or
// spread over the pool: the colours, which plotted points get their level line, and the pen.
// Plotted points are counted from 0 in the run's order; steps outside the bounds do not count.
class TransitionRule {
public:
    static constexpr int kPointPen = 3;
    static constexpr int kLinePen = 1;

    // The colour index as the run finds it, and whether the run draws level lines.
    TransitionRule(qint16 colourIndex, bool levelLines)
        : colourIndex_(colourIndex), afterFirst_(colourIndex > 12 ? qint16(1) : colourIndex),
          levelLines_(levelLines) {}

    bool levelLines() const { return levelLines_; }

    // The first plotted point takes the index as found; that step alone can find it above 12 and
    // bring it back to 1, and every later point and every level line is drawn from the index it
    // leaves.
    int firstPointColour() const { return colourIndex_ + 1; }
    int pointColour() const { return afterFirst_ + 1; }
    int pointColour(std::uint64_t plotted) const {
        return plotted == 0 ? firstPointColour() : pointColour();
    }
    int lineColour() const { return afterFirst_ + 2; }
    // Every point in one colour: nothing tells the first from the others.
    bool oneColour() const { return firstPointColour() == pointColour(); }

    // Every fifth plotted point gets its level line: the 5th, the 10th, …
    bool hasLine(std::uint64_t plotted) const { return levelLines_ && plotted % 5 == 4; }
    // Among points that follow plottedBefore others, the index of the first with a level line.
    static std::size_t firstLineAfter(std::uint64_t plottedBefore) {
        return static_cast<std::size_t>((4 + 5 - plottedBefore % 5) % 5);
    }

    // The colour index a run leaves after this many plotted points.
    qint16 colourIndexAfter(std::uint64_t plotted) const {
        return plotted == 0 ? colourIndex_ : afterFirst_;
    }
    // The pen a run leaves after this many plotted points: the line's if the last of them had
    // its level line, else the point's; none when nothing was plotted, as the pen is not touched.
    std::optional<int> penAfter(std::uint64_t plotted) const {
        if (plotted == 0)
            return std::nullopt;
        return hasLine(plotted - 1) ? kLinePen : kPointPen;
    }

private:
    qint16 colourIndex_;
    qint16 afterFirst_;
    bool levelLines_;
};
