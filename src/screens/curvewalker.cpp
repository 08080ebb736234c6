// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/curvewalker.h"

#include "screens/announcer.h"
#include "screens/audiotrace.h"
#include "surface/surfacewidget.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// A coordinate as it is heard: four significant digits, no digit grouping.
QString coordinate(double v) {
    QLocale l;
    // With grouping, 1234.56 could be heard as 1.235 in a locale that groups with a point, which
    // sounds like a small decimal.
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 4);
}

// Step numbers are unsigned 64-bit and are written in full, without the locale's grouping.
QString whole(std::uint64_t n) {
    return QString::number(n);
}

} // namespace

const QString CurveWalker::kKeys = QStringLiteral(
    "Tasti del grafico: frecce per andare lungo la curva un punto alla volta, Pagina su e Pagina "
    "giù dieci punti alla volta, Inizio e Fine agli estremi, T per la traccia sonora; Ctrl+C "
    "copia l’immagine, Ctrl+S la salva, Ctrl+P la stampa, anche dal menu contestuale.");

// Over the picture, never in it: the cursor on the walked point and the focus frame while the
// drawing has the focus.
class CurveWalker::Overlay final : public QWidget {
public:
    // A child that covers the whole drawing; it keeps no state of its own and asks the walker for
    // the cursor at each paint.
    Overlay(CurveWalker &walker, QWidget *parent) : QWidget(parent), walker_(walker) {
        // Clicks and the context menu must reach the drawing underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(parent->rect());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // The overlay itself never takes the focus, so the parent's focus decides.
        if (parentWidget()->hasFocus()) {
            QStyleOptionFocusRect frame;
            frame.initFrom(parentWidget());
            frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
            frame.rect = rect().adjusted(2, 2, -3, -3);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &p, this);
        }
        if (const auto at = walker_.cursorPixel()) {
            // Black and white rings: seen on any background and any curve colour.
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::NoBrush);
            // The white pen, 4 wide on radius 7, covers radii 5 to 9; the black one over it covers
            // 6 to 8, leaving a white edge on both sides.
            p.setPen(QPen(Qt::white, 4));
            p.drawEllipse(*at, 7, 7);
            p.setPen(QPen(Qt::black, 2));
            p.drawEllipse(*at, 7, 7);
        }
    }

private:
    CurveWalker &walker_;
};

// The filter sees the drawing's keys before the drawing does, and moveTo turns them into a cursor,
// an announcement and perhaps a tone. Walker and overlay are both children of the surface, which
// owns them.
CurveWalker::CurveWalker(SurfaceWidget *surface, Announcer *announcer, Source source)
    : QObject(surface), surface_(surface), announcer_(announcer), source_(std::move(source)),
      overlay_(new Overlay(*this, surface)) {
    surface->setFocusPolicy(Qt::StrongFocus);
    surface->installEventFilter(this);
}

// Defined here, where AudioTrace is a complete type, as its unique_ptr needs; the header only
// declares it.
CurveWalker::~CurveWalker() = default;

// Dropping the run makes the next key ask source_ for the current one. The extent was measured on
// the old run, so it goes too; the trace stays on or off as it was.
void CurveWalker::reset() {
    cursor_.reset();
    run_.reset();
    extent_.reset();
    overlay_->update();
}

QString CurveWalker::pointText(const WalkPoint &point, std::uint64_t lastStep) {
    QString text =
        QStringLiteral("Passo %1 di %2: x %3, y %4")
            .arg(whole(point.step), whole(lastStep), coordinate(point.x), coordinate(point.y));
    if (!point.plotted)
        text += QStringLiteral(", fuori dal grafico");
    return text + QLatin1Char('.');
}

// Converts the point from the scale recorded with the run to pixels: sx 4500 on a scale 9000 wide,
// in a picture 600 wide, gives 300. A point that was not plotted has no mark, though the cursor
// still stands on it and is announced.
std::optional<QPointF> CurveWalker::cursorPixel() const {
    if (!cursor_ || !run_)
        return std::nullopt;
    const WalkPoint w = CurveWalk(run_->setup).point(*cursor_);
    const SurfaceSetting &s = run_->setting;
    if (!w.plotted || s.scaleWidth == 0 || s.scaleHeight == 0)
        return std::nullopt;
    return QPointF(double(w.sx) * s.size.width() / s.scaleWidth,
                   double(w.sy) * s.size.height() / s.scaleHeight);
}

void CurveWalker::toggleTrace() {
    traceOn_ = !traceOn_;
    // The output is looked for when the trace is first turned on, and the object is kept for later
    // toggles.
    if (traceOn_ && !trace_)
        trace_ = std::make_unique<AudioTrace>();
    QString message = traceOn_ ? QStringLiteral("Traccia sonora attiva.")
                               : QStringLiteral("Traccia sonora disattivata.");
    // The trace counts as on even without an output; moveTo checks availability before it plays.
    if (traceOn_ && !trace_->available())
        message = AudioTrace::kNoDevice;
    if (announcer_)
        announcer_->announce(message);
}

// A relative target is a distance from the cursor, an absolute one a step number. The run is
// fetched once and kept until reset(), so successive keys walk the same curve.
void CurveWalker::moveTo(std::int64_t target, bool relative) {
    if (!run_)
        run_ = source_();
    // Zero steps must stop here: the count is unsigned, and steps - 1 would wrap to a huge number.
    if (!run_ || run_->setup.steps == 0) {
        if (announcer_)
            announcer_->announce(QStringLiteral("Nessuna curva da percorrere."));
        return;
    }
    // Capped so that the last step fits the signed type, which lets moves go below 0 before they
    // are clamped.
    const auto last = static_cast<std::int64_t>(
        std::min<std::uint64_t>(run_->setup.steps - 1, std::uint64_t(INT64_MAX)));
    std::int64_t to = target;
    // With no cursor yet, any relative key, even a backward one, lands on step 0.
    if (relative)
        to = cursor_ ? static_cast<std::int64_t>(*cursor_) + target : 0;
    // With last = 90, Page Down from 85 aims at 95 and stops at 90; Page Up from 5 aims at -5 and
    // stops at 0.
    cursor_ = static_cast<std::uint64_t>(std::clamp<std::int64_t>(to, 0, last));
    const WalkPoint w = CurveWalk(run_->setup).point(*cursor_);
    if (announcer_)
        announcer_->announce(pointText(w, run_->setup.steps - 1));
    if (traceOn_ && trace_ && trace_->available()) {
        // Measured only when a tone first needs it, then reused, so that all tones of a run share
        // one pitch range.
        if (!extent_)
            extent_ = CurveWalk(run_->setup).extent(4096);
        trace_->play(Tone::pitch(w.y, extent_->yMin, extent_->yMax));
    }
    overlay_->update();
}

bool CurveWalker::eventFilter(QObject *watched, QEvent *event) {
    if (watched != surface_)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        // The overlay is not in a layout, so it has to follow the drawing's size here.
        overlay_->setGeometry(surface_->rect());
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        overlay_->update();
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad arrows count as plain ones. Any other modifier leaves the key to the drawing and
        // its shortcuts, such as Ctrl+C.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down:
            moveTo(1, true);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Up:
            moveTo(-1, true);
            return true;
        case Qt::Key_PageDown:
            moveTo(10, true);
            return true;
        case Qt::Key_PageUp:
            moveTo(-10, true);
            return true;
        case Qt::Key_Home:
            moveTo(0, false);
            return true;
        case Qt::Key_End:
            // Needs no knowledge of the run's length: moveTo clamps it to the last step.
            moveTo(INT64_MAX, false);
            return true;
        case Qt::Key_T:
            toggleTrace();
            return true;
        default:
            return false;
        }
    }
    default:
        break;
    }
    // Resize and focus events are only observed; the drawing still handles them itself.
    return false;
}
