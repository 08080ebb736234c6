// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/plotrecord.h"
#include "screens/curvewalker.h"
#include "screens/screen.h"

#include <cstdint>
#include <functional>

namespace FigureExport {
class Figure;
class Outcome;
} // namespace FigureExport
class Announcer;
class CurveWalker;
class FieldValue;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class Surface;
class SurfaceWidget;

// The plot screen's window and its controls.
class Form4Window : public QWidget {
public:
    SurfaceWidget *surface = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    // What a screen reader is told of the drawing's changes, and the keyboard's walk along it.
    Announcer *announcer = nullptr;
    CurveWalker *walker = nullptr;
};

// The plot screen: the axes through O and through O', ellipses A and B, and the transition curve
// that leads from A to B, with its level lines on request.
class Form4 : public Screen {
public:
    using Screen::Screen;

    QString name() const override { return QStringLiteral("Form4"); }

    void Form_Activate() override;
    QList<ActivationListener *> activationListeners() const override;
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

    void LeggiText1();
    void LeggiText2();

    // The figure off the screen: the plot's picture to the clipboard, to a file chosen in Qt's
    // file dialog, or to the printer. On the plot's context menu and on Ctrl+C, Ctrl+S, Ctrl+P.
    void copyFigure();
    void saveFigureAs();
    void printFigure();
    // Writes the figure to the file, in the kind its name asks for (PNG, PDF or SVG); a failure
    // shows a message naming the file and the reason. True when written.
    bool saveFigure(const QString &path);
    // Prints the page on a printer already chosen; a failure shows a message with the reason.
    // True when printed.
    bool printOn(QPrinter &printer);
    // The line under the figure on paper: the values of the last plot.
    QString figureCaption() const;
    // What a screen reader says of the drawing: the same values in words, how many curves lie on
    // it since it was last cleared, and whether level lines were drawn among them.
    QString figureDescription() const;
    // The last transition curve in words: how many points, where it starts on A and ends near B,
    // its extent, and how far a cancelled run went. Empty when none was drawn.
    QString curveDescription() const;
    // Where the file dialog starts: the folder and name chosen last in this run.
    QString savePath() const { return savePath_; }

    // The plotting routines, on any surface. levelLines is whether "Traccia linee di LIVELLO"
    // reads as pressed, which holds exactly while its own press is handled. A run of more than
    // parallelFrom steps on a raster picture is spread over the pool, any other drawn step by
    // step on this thread.
    void plot(Surface &surface);
    void CALCOLA(Surface &surface, bool levelLines);

    // What the retained picture was drawn from since it was last cleared.
    const PlotRecord &record() const;

    Form4Window *ui() const { return static_cast<Form4Window *>(window()); }

    // The screen's variables (OX and OY, read from its fields, are the lesson's).
    float P1 = 0.0f;
    double Va = 0, Vb = 0, Vc = 0, Vd = 0;
    double AF0 = 0, AF1 = 0, AFn = 0;
    float CX = 0.0f, CY = 0.0f;
    double DIF = 0, EDIF = 0, E1 = 0;

    // The messages of the two fields of O', and the one shown when a value of the parameters
    // screen is no number.
    static const QString kOXMessage;
    static const QString kOYMessage;
    static const QString kInvalidParameters;
    // What the progress window of a long run says.
    static const QString kRunText;
    // A long run whose buffers cannot be had draws nothing and says so.
    static const QString kNoMemoryMessage;
    static const QString kLevelRunText;
    // What the progress window says while a long figure is drawn for the page.
    static const QString kPageText;
    // What it says while the plot is drawn anew at the screen's new scale.
    static const QString kRedrawText;

    // Runs of more steps than this are spread over the machine's cores and leave the event loop
    // free; shorter ones are over before that would pay.
    static constexpr std::uint64_t kParallelFrom = 65536;
    void setParallelFrom(std::uint64_t steps) { parallelFrom_ = steps; }

protected:
    QWidget *createWindow() override;

private:
    class RecordFigure;
    bool exportFigure(const std::function<FigureExport::Outcome(FigureExport::Figure &)> &write,
                      const QString &failure);
    QString savePath_;
    std::uint64_t parallelFrom_ = kParallelFrom;
    int plotsSinceClear_ = 0;
    bool levelLinesSinceClear_ = false;
    // The drawing of an activation and of a transition run, kept in the record when given one:
    // the screen's own picture keeps one.
    void plotOn(Surface &surface, PlotRecord *record);
    void calcola(Surface &surface, PlotRecord *record, bool levelLines);
    void forgetPlots();
    // The retained picture drawn anew from its record at the surface's device pixel ratio.
    void drawAnew();
    void askToDrawAnew();
    void runEnded();       // after a run behind the progress window: a drawing anew it held up
    bool running_ = false; // a run or a drawing anew goes on behind the progress window
    bool drawAnewAsked_ = false; // the ratio changed meanwhile
    bool drawAnewQueued_ = false;
    // Describes the drawing anew and announces what changed.
    void describeFigure(const QString &change);
    // The last transition run on the picture and the surface's setting before it.
    std::optional<CurveWalker::Run> lastRun() const;
    bool clearing_ = false;
    QString curveText_; // the last curve in words, as describeFigure found it
    void readCentreField(QLineEdit *field, FieldValue &variable, const QString &message);
};
