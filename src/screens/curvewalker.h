// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/curvewalk.h"
#include "plot/plotrecord.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Announcer;
class AudioTrace;
class QWidget;
class SurfaceWidget;

// Going along the last transition curve with the keyboard while the drawing has the focus: the
// arrow keys step point by point, Page Up and Page Down by ten, Home and End to the ends. Each
// point's step and coordinates are announced, a cursor marks it on the figure (drawn over the
// picture, never into it), and with the audio trace on (T) a tone tells its height.
class CurveWalker : public QObject {
public:
    // The run walked and the surface's setting before it, when there is one.
    struct Run {
        TransitionSetup setup;
        SurfaceSetting setting;
    };
    using Source = std::function<std::optional<Run>()>;

    CurveWalker(SurfaceWidget *surface, Announcer *announcer, Source source);
    ~CurveWalker() override;

    // The drawing changed: the cursor goes until a key brings it back, at the curve's start.
    void reset();
    std::optional<std::uint64_t> cursor() const { return cursor_; }
    bool traceOn() const { return traceOn_; }
    void toggleTrace();

    // What is said of a point of a run whose steps go from 0 to `lastStep`.
    static QString pointText(const WalkPoint &point, std::uint64_t lastStep);
    // The keys, as the drawing's description and its context menu tell them.
    static const QString kKeys;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Overlay;
    void moveTo(std::int64_t target, bool relative);
    std::optional<QPointF> cursorPixel() const;

    SurfaceWidget *surface_;
    QPointer<Announcer> announcer_;
    Source source_;
    Overlay *overlay_;
    std::optional<std::uint64_t> cursor_;
    std::optional<Run> run_;
    std::optional<WalkExtent> extent_;
    bool traceOn_ = false;
    std::unique_ptr<AudioTrace> trace_;
};
