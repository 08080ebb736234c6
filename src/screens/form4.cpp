// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/form4.h"

#include "export/formats.h"
#include "export/printing.h"
#include "export/wholefile.h"
#include "plot/plotrecord.h"
#include "screens/announcer.h"
#include "screens/controls.h"
#include "screens/curvewalker.h"
#include "screens/degrees.h"
#include "screens/fieldreader.h"
#include "screens/lesson.h"
#include "screens/screenhost.h"
#include "surface/surfacewidget.h"
#include "surface/twips.h"
#include "surface/vectorsurface.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>

#include <cmath>
#include <new>

const QString Form4::kOXMessage = QStringLiteral("Asse OX non è un numero");
const QString Form4::kOYMessage = QStringLiteral("Asse OY non è un numero");
const QString Form4::kInvalidParameters =
    QStringLiteral("I valori della schermata dei parametri non sono validi: correggerli e "
                   "premere AVANTI.");

QWidget *Form4::createWindow() {
    auto *w = new Form4Window;
    prepareTopLevel(w, twipsSize(10605, 6780));

    // The plot lies on the surface underneath every control.
    w->surface = SurfaceWidget::fill(w, SurfaceWidget::Memory::Retained);
    w->surface->raster().setRatioListener([this] { askToDrawAnew(); });
    forgetPlots();
    w->surface->setAccessibleName(QStringLiteral("Grafico"));
    w->surface->setAccessibleDescription(figureDescription());

    // The buttons, then the large label, so that the small captions and the fields made after it
    // stand in front of it.
    using C = Control;
    // One row a control, in the order of Control's members.
    // clang-format off
    const Controls c(w, {
        {"Command1", C::Button, "RIPRENDI", {960, 720, 1695, 615}, 2},
        {"Command2", C::WrapButton, "Cancella e riprendi", {3000, 720, 1695, 615}, 1},
        {"Command3", C::Button, "ESCI", {960, 1800, 1695, 615}, 0},
        {"Command4", C::WrapButton, "Traccia linee di LIVELLO", {3000, 1800, 1695, 615}, 3},
        {"Label1", C::OpaqueLabel, "Coordinate di  O'", {5280, 960, 1575, 1335}},
        {"Label2", C::OpaqueLabel, "OX", {5280, 1320, 375, 255}},
        {"Label4", C::OpaqueLabel, "OX", {5280, 1320, 375, 255}, -1, {}, {}, nullptr, "Text1"},
        {"Label3", C::OpaqueLabel, "OY", {5280, 1800, 375, 375}},
        {"Label5", C::OpaqueLabel, "OY", {5280, 1800, 495, 375}, -1, {}, {}, nullptr, "Text2"},
        {"Text1", C::Field, "30", {5880, 1320, 495, 285}, 5, "Ascissa di O′ (OX)",
         "OX: l’ascissa del centro O′ dell’ellisse B"},
        {"Text2", C::Field, "20", {5880, 1800, 495, 285}, 4, "Ordinata di O′ (OY)",
         "OY: l’ordinata del centro O′ dell’ellisse B"},
    });
    // clang-format on
    w->Command1 = c.get<QPushButton>("Command1");
    w->Command2 = c.get<QPushButton>("Command2");
    w->Command3 = c.get<QPushButton>("Command3");
    w->Command4 = c.get<QPushButton>("Command4");
    QObject::connect(w->Command1, &QPushButton::clicked, w, [this] { Command1_Click(); });
    QObject::connect(w->Command2, &QPushButton::clicked, w, [this] { Command2_Click(); });
    QObject::connect(w->Command3, &QPushButton::clicked, w, [this] { Command3_Click(); });
    QObject::connect(w->Command4, &QPushButton::clicked, w, [this] { Command4_Click(); });
    w->Label1 = c.get<QLabel>("Label1");
    w->Text1 = c.get<QLineEdit>("Text1");
    w->Text2 = c.get<QLineEdit>("Text2");

    // The drawing is reached by Tab after the screen's own controls, and walked with the keys.
    w->announcer = new Announcer(w);
    w->walker = new CurveWalker(w->surface, w->announcer, [this] { return lastRun(); });
    QWidget::setTabOrder(w->Text1, w->surface);

    // The figure off the screen, from the plot's context menu (not from a control's) and from the
    // standard shortcuts; a field with the focus keeps Ctrl+C for its own text.
    const struct {
        const char *text;
        QKeySequence::StandardKey key;
        void (Form4::*run)();
    } exports[] = {{"Copia immagine", QKeySequence::Copy, &Form4::copyFigure},
                   {"Salva immagine…", QKeySequence::Save, &Form4::saveFigureAs},
                   {"Stampa…", QKeySequence::Print, &Form4::printFigure}};
    for (const auto &e : exports) {
        auto *action = new QAction(QString::fromUtf8(e.text), w);
        action->setShortcut(e.key);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, w, [this, run = e.run] { (this->*run)(); });
        w->addAction(action);
    }
    auto *trace = new QAction(QStringLiteral("Traccia sonora"), w->surface);
    trace->setShortcut(QKeySequence(Qt::Key_T));
    trace->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(trace, &QAction::triggered, w, [w] { w->walker->toggleTrace(); });
    w->surface->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(w->surface, &QWidget::customContextMenuRequested, w, [w, trace](QPoint at) {
        QMenu menu(w);
        menu.addActions(w->actions());
        menu.addSeparator();
        trace->setCheckable(true);
        trace->setChecked(w->walker->traceOn());
        menu.addAction(trace);
        menu.exec(w->surface->mapToGlobal(at));
    });
    // The screen opens on RIPRENDI, the way on to the next plot: an Enter more than needed on
    // the screen before brings the parameters back, where ESCI, first in the Tab order, would
    // end the program and its picture.
    w->Command1->setFocus();
    return w;
}

void Form4::Form_Activate() {
    if (Form4Window *w = ui()) {
        plotOn(w->surface->raster(), &lesson_.record);
        describeFigure(clearing_ ? QStringLiteral("Grafico cancellato e tracciato di nuovo.")
                                 : QStringLiteral("Grafico tracciato."));
    }
}

void Form4::Command1_Click() {
    shell_.showScreen(ScreenId::Form3);
}

void Form4::Command2_Click() {
    if (Form4Window *w = ui()) {
        w->surface->raster().clear();
        forgetPlots();
        clearing_ = true;
        Form_Activate();
        clearing_ = false;
    }
}

void Form4::Command3_Click() {
    shell_.endProgram();
}

void Form4::Command4_Click() {
    if (Form4Window *w = ui()) {
        calcola(w->surface->raster(), &lesson_.record, true);
        describeFigure(QStringLiteral("Linee di livello tracciate."));
    }
}

// A field of O' that reads as a number again loses its red marking.
void Form4::readCentreField(QLineEdit *field, FieldValue &variable, const QString &message) {
    readField(*field, variable, {message}, shell_);
    if (variable.hasNumber())
        setFieldColour(*field, kFieldNormal);
}

void Form4::LeggiText1() {
    if (Form4Window *w = ui())
        readCentreField(w->Text1, lesson_.OX, kOXMessage);
}

void Form4::LeggiText2() {
    if (Form4Window *w = ui())
        readCentreField(w->Text2, lesson_.OY, kOYMessage);
}

void Form4::copyFigure() {
    if (Form4Window *w = ui())
        QGuiApplication::clipboard()->setImage(
            w->surface->image().convertToFormat(QImage::Format_RGB32));
}

const QString Form4::kPageText = QStringLiteral("Disegno della figura per la pagina…");

// The figure as the record draws it again: at the page's resolution on white, or as shapes.
class Form4::RecordFigure final : public FigureExport::Figure {
public:
    explicit RecordFigure(Form4 &form4) : form4_(form4), screen_(form4.ui()->surface->raster()) {}

    QImage screen() const override { return screen_.image(); }
    QSize extent() const override { return screen_.size(); }
    QString caption() const override { return form4_.figureCaption(); }
    std::uint64_t shapes(std::uint64_t enough) const override {
        return form4_.lesson_.record.shapes(enough);
    }

    // The page's picture has a pixel ratio of its dots per inch over the screen's 96, so that
    // pens and dots keep their size on paper, and the client area of each drawing is the
    // screen's scaled as the page's figure is to the screen's.
    std::optional<QImage> page(QSize pixels, double dpi) override {
        const qreal ratio = dpi / 96;
        const QSize logical(static_cast<int>(std::ceil(pixels.width() / ratio)),
                            static_cast<int>(std::ceil(pixels.height() / ratio)));
        const double kx = double(logical.width()) / screen_.size().width();
        const double ky = double(logical.height()) / screen_.size().height();
        RasterSurface page(RasterSurface::Memory::Retained, qRgb(255, 255, 255),
                           screen_.foreground());
        page.setDevicePixelRatio(ratio);
        RecordDrawing drawing(
            form4_.lesson_.record, page,
            [&](const SurfaceSetting &s) {
                page.setSize(QSize(qRound(s.size.width() * kx), qRound(s.size.height() * ky)));
            },
            form4_.parallelFrom_);
        form4_.shell_.runTask(drawing, kPageText);
        if (drawing.failed())
            throw std::bad_alloc();
        if (drawing.cancelled())
            return {};
        page.setSize(logical);
        QImage drawn = page.image().copy(QRect(QPoint(), pixels));
        if (page.pictureShort() || drawn.isNull())
            throw std::bad_alloc();
        return drawn;
    }

    void paintShapes(QPainter &painter) const override {
        VectorSurface shapes(painter, screen_.foreground(), QRectF(QPointF(), screen_.size()));
        drawRecord(form4_.lesson_.record, shapes,
                   [&](const SurfaceSetting &s) { shapes.setSize(s.size); });
    }

private:
    Form4 &form4_;
    const RasterSurface &screen_;
};

void Form4::saveFigureAs() {
    Form4Window *w = ui();
    if (w == nullptr)
        return;
    if (savePath_.isEmpty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!FigureExport::isFolder(folder))
            folder = QDir::homePath();
        savePath_ = QDir(folder).filePath(QStringLiteral("curva-di-transizione.png"));
    }
    const QStringList filters = FigureExport::filters();
    QFileDialog dialog(w, QStringLiteral("Salva immagine"), savePath_,
                       filters.join(QStringLiteral(";;")));
    dialog.setOption(QFileDialog::DontUseNativeDialog); // Qt's own, in the program's language
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix takes that of the kind of file chosen, at first the kind of
    // the last file saved.
    const FigureExport::Format *last = FigureExport::formatOf(savePath_);
    dialog.selectNameFilter(last != nullptr ? last->filter() : filters.constFirst());
    dialog.setDefaultSuffix(FigureExport::formatOfFilter(dialog.selectedNameFilter()).suffix);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &filter) {
                         dialog.setDefaultSuffix(FigureExport::formatOfFilter(filter).suffix);
                     });
    dialog.selectFile(savePath_);
    if (shell_.runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    savePath_ = path;
    saveFigure(path);
}

bool Form4::saveFigure(const QString &path) {
    return exportFigure(
        [&path](FigureExport::Figure &figure) { return FigureExport::save(path, figure); },
        QStringLiteral("Impossibile salvare l’immagine in «%1»: %2.")
            .arg(QDir::toNativeSeparators(path)));
}

void Form4::printFigure() {
    Form4Window *w = ui();
    if (w == nullptr)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Curva di transizione"));
    QPrintDialog dialog(&printer, w);
    if (shell_.runDialog(dialog) != QDialog::Accepted)
        return;
    printOn(printer);
}

bool Form4::printOn(QPrinter &printer) {
    return exportFigure(
        [&printer](FigureExport::Figure &figure) { return FigureExport::print(printer, figure); },
        QStringLiteral("Impossibile stampare la figura: %1."));
}

// Draws the figure anew from the record and hands it to `write`; a failure is told with its
// reason put into `failure`, a cancel in the progress window is not told at all.
bool Form4::exportFigure(const std::function<FigureExport::Outcome(FigureExport::Figure &)> &write,
                         const QString &failure) {
    if (ui() == nullptr)
        return false;
    RecordFigure figure(*this);
    const FigureExport::Outcome outcome = write(figure);
    if (outcome.isFailed())
        shell_.message(failure.arg(outcome.reason()));
    return outcome.isDone();
}

namespace {
// A number as a field takes it back, without digit grouping, so that a value read off a page or
// heard can be typed in again; with that many significant digits.
QString ungrouped(double v, int digits) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(v, 'g', digits);
}
// A value of the plot as the caption and the description write it.
QString n(double v) {
    return ungrouped(v, 15);
}
} // namespace

QString Form4::figureCaption() const {
    return QStringLiteral("A: %1 × %2    B: %3 × %4    O′: (%5; %6)    ALFA0: %7    ALFA1: %8    "
                          "ALFAn: %9")
        .arg(n(Va), n(Vb), n(Vc), n(Vd), n(lesson_.OX.value()), n(lesson_.OY.value()), n(AF0),
             n(AF1), n(AFn));
}

QString Form4::figureDescription() const {
    if (plotsSinceClear_ == 0)
        return QStringLiteral("Nessuna curva tracciata.");
    const QString piled =
        plotsSinceClear_ == 1
            ? QStringLiteral("Una curva di transizione tracciata")
            : QStringLiteral("%1 curve di transizione sovrapposte").arg(plotsSinceClear_);
    return QStringLiteral("Ellisse A di semiassi %1 e %2, centrata nell’origine O; ellisse B di "
                          "semiassi %3 e %4, centrata in O′ (%5; %6). Curva di transizione da A "
                          "a B con ALFA0 %7, ALFA1 %8, ALFAn %9. ")
               .arg(n(Va), n(Vb), n(Vc), n(Vd), n(lesson_.OX.value()), n(lesson_.OY.value()),
                    n(AF0), n(AF1), n(AFn)) +
           piled + QStringLiteral(" dall’ultima cancellazione; ") +
           (levelLinesSinceClear_ ? QStringLiteral("con le linee di livello.")
                                  : QStringLiteral("senza linee di livello.")) +
           QLatin1Char(' ') + curveText_ + QLatin1Char(' ') + CurveWalker::kKeys;
}

// A new or cleared picture holds no plot.
void Form4::forgetPlots() {
    lesson_.record.clear();
    curveText_.clear();
    plotsSinceClear_ = 0;
    levelLinesSinceClear_ = false;
}

const QString Form4::kRedrawText =
    QStringLiteral("Disegno della figura alla nuova scala dello schermo…");

// A new device pixel ratio (the window went to a screen of another scale, or the desktop's scale
// changed): the picture shows what it held, rescaled, until it is drawn anew from its record at
// the new device pixels, once the handler that made the change has returned. A run under way
// ends first, as its steps are in the record only then.
void Form4::askToDrawAnew() {
    if (running_) {
        drawAnewAsked_ = true;
        return;
    }
    if (drawAnewQueued_ || ui() == nullptr)
        return;
    drawAnewQueued_ = true;
    QMetaObject::invokeMethod(
        ui(), [this] { drawAnew(); }, Qt::QueuedConnection);
}

// Drawn anew behind the progress window where the record is long; cancelled there, the picture
// is the rescaled one it replaced.
void Form4::drawAnew() {
    drawAnewQueued_ = false;
    Form4Window *w = ui();
    if (w == nullptr || lesson_.record.isEmpty())
        return;
    RasterSurface &raster = w->surface->raster();
    if (running_ || raster.ratioHeld()) {
        drawAnewAsked_ = true;
        return;
    }
    const QImage rescaled = raster.picture();
    PlotRecord::Entry now;
    now.setting = SurfaceSetting::of(raster);
    const auto place = [&raster](const SurfaceSetting &s) { raster.setSize(s.size); };
    raster.restart();
    RecordDrawing drawing(lesson_.record, raster, place, parallelFrom_);
    running_ = true;
    shell_.runTask(drawing, kRedrawText);
    running_ = false;
    PlotRecord::setUp(raster, now, place);
    if (drawing.cancelled())
        raster.restore(rescaled);
    runEnded();
}

void Form4::runEnded() {
    if (drawAnewAsked_) {
        drawAnewAsked_ = false;
        askToDrawAnew();
    }
}

const PlotRecord &Form4::record() const {
    return lesson_.record;
}

void Form4::describeFigure(const QString &change) {
    Form4Window *w = ui();
    if (w == nullptr)
        return;
    w->walker->reset();
    curveText_ = curveDescription();
    w->surface->setAccessibleDescription(figureDescription());
    const QString curve = curveText_;
    w->announcer->announce(change + QLatin1Char(' ') +
                           (curve.isEmpty() ? QStringLiteral("Nessuna curva tracciata.") : curve));
}

std::optional<CurveWalker::Run> Form4::lastRun() const {
    const auto &entries = lesson_.record.entries();
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->kind == PlotRecord::Entry::Kind::Transition)
            return CurveWalker::Run{e->run, e->setting};
    }
    return std::nullopt;
}

namespace {
// A coordinate as it is heard: four significant digits.
QString c4(double v) {
    return ungrouped(v, 4);
}
} // namespace

QString Form4::curveDescription() const {
    const std::optional<CurveWalker::Run> run = lastRun();
    if (!run || run->setup.steps == 0)
        return {};
    const CurveWalk walk(run->setup);
    const WalkPoint first = walk.point(0);
    const WalkPoint last = walk.point(run->setup.steps - 1);
    const WalkExtent extent = walk.extent();
    QString text =
        QStringLiteral("Curva di transizione di %1 passi").arg(QString::number(run->setup.steps));
    if (!extent.sampled)
        text += QStringLiteral(", %1 punti nel grafico").arg(QString::number(extent.plotted));
    text += QStringLiteral(": parte vicino all’ellisse A in (%1; %2) e arriva vicino all’ellisse "
                           "B in (%3; %4)")
                .arg(c4(first.x), c4(first.y), c4(last.x), c4(last.y));
    if (extent.plotted > 0)
        text += QStringLiteral("; si estende %1in x da %2 a %3 e in y da %4 a %5")
                    .arg(extent.sampled ? QStringLiteral("circa ") : QString(), c4(extent.xMin),
                         c4(extent.xMax), c4(extent.yMin), c4(extent.yMax));
    text += QLatin1Char('.');
    const std::uint64_t total = transitionSteps(AF0);
    if (run->setup.steps < total)
        text += QStringLiteral(" Tracciamento annullato al passo %1 di %2.")
                    .arg(QString::number(run->setup.steps), QString::number(total));
    return text;
}

void Form4::plot(Surface &surface) {
    plotOn(surface, nullptr);
}

void Form4::plotOn(Surface &surface, PlotRecord *record) {
    LeggiText1();
    if (lesson_.OX.isRejected())
        return;
    LeggiText2();
    if (lesson_.OY.isRejected())
        return;
    if (lesson_.anyParameterRejected()) {
        shell_.message(kInvalidParameters);
        return;
    }

    P1 = kDegreeToRadian;
    Va = lesson_.VALa.value();
    Vb = lesson_.VALb.value();
    Vc = lesson_.VALc.value();
    Vd = lesson_.VALd.value();
    AF0 = lesson_.ALFA0.value();
    AF1 = lesson_.ALFA1.value();
    AFn = lesson_.ALFAn.value();

    const FigureValues values{P1,          Va, Vb, Vc, Vd, lesson_.OX.value(), lesson_.OY.value(),
                              lesson_.Incr};
    if (RasterSurface *screen = record != nullptr ? surface.asRaster() : nullptr)
        record->addFigure(SurfaceSetting::of(*screen), values, lesson_.Miocolor);
    const FigureOrigin origin = drawFigure(surface, values, lesson_.Miocolor);
    CX = origin.CX;
    CY = origin.CY;

    calcola(surface, record, false);
}

QList<ActivationListener *> Form4::activationListeners() const {
    if (ui() == nullptr)
        return {};
    return {ui()->surface};
}
