// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/form2.h"

#include "screens/controls.h"
#include "screens/degrees.h"
#include "screens/lesson.h"
#include "screens/screenhost.h"
#include "surface/twips.h"
#include "surface/surfacewidget.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>

namespace {
constexpr float kScaleWidth = 146367.36f;  // 146367.359375 in single precision
constexpr double kRadius = 36367.36328125; // the single-precision 36367.363, used as a double
constexpr double kStartRatio = 0.51;
constexpr double kRatioStep = 0.02;
constexpr double kThreshold = 0.53;
constexpr int kCircleColour = 4;
} // namespace

QWidget *Form2::createWindow() {
    auto *w = new Form2Window;
    prepareTopLevel(w, twipsSize(9855, 6840));

    // The surface fills the client area behind the controls, which are made after it.
    w->surface = SurfaceWidget::fill(w, SurfaceWidget::Memory::NotRetained);
    w->surface->setAccessibleName(QStringLiteral("Figura di prova"));
    w->surface->setAccessibleDescription(QStringLiteral(
        "Una circonferenza disegnata con il rapporto scelto tra altezza e larghezza"));

    using C = Control;
    // One row a control, in the order of Control's members.
    // clang-format off
    const Controls c(w, {
        {"HScroll1", C::ScrollBar, {}, {480, 1080, 5895, 255}, 0,
         "Rapporto tra altezza e larghezza della figura di prova",
         "Il rapporto tra altezza e larghezza con cui è disegnata la figura: ogni passo a destra lo "
         "aumenta di 0,02. Fermarsi quando la figura appare una circonferenza."},
        {"Text1", C::Field, "Text1", {360, 2880, 735, 375}, 1, "Rapporto scelto",
         "Il rapporto tra altezza e larghezza scelto con la barra"},
        {"Command1", C::Button, "OK - continua", {3120, 2880, 1575, 615}, 2},
        {"Command2", C::WrapButton,
         "KLICCARE  sulla barra di scorrimento fino a che la figura  risulti una CIRCONFERENZA",
         {360, 1560, 6255, 735}, 3},
        {"Command3", C::Button, "ESCI", {360, 4080, 1695, 615}, 4},
        {"Label1", C::OpaqueLabel,
         "Per calibrare l' impostazione corretta della risoluzione dello SCHERMO",
         {360, 240, 9135, 495}},
    });
    // clang-format on
    w->HScroll1 = c.get<CalibrationBar>("HScroll1");
    // What a screen reader hears as the bar's value is the ratio that its position gives.
    w->HScroll1->setScale(kStartRatio, kRatioStep);
    w->HScroll1->setRange(1, 30);
    w->HScroll1->setSingleStep(1);
    w->HScroll1->setPageStep(1);
    w->HScroll1->setValue(1);
    // A dragged thumb changes the value only when it is let go.
    w->HScroll1->setTracking(false);
    QObject::connect(w->HScroll1, &QScrollBar::valueChanged, w, [this] { HScroll1_Change(); });
    w->Text1 = c.get<QLineEdit>("Text1");
    w->Command1 = c.get<QPushButton>("Command1");
    QObject::connect(w->Command1, &QPushButton::clicked, w, [this] { Command1_Click(); });
    w->Command2 = c.get<QPushButton>("Command2");
    w->Command3 = c.get<QPushButton>("Command3");
    QObject::connect(w->Command3, &QPushButton::clicked, w, [this] { Command3_Click(); });
    w->Label1 = c.get<QLabel>("Label1");
    w->Label1->setFont(titleFont(false));
    paintRed(w->Label1);
    w->HScroll1->setFocus();
    return w;
}

void Form2::Form_Activate() {
    if (Form2Window *w = ui())
        activate(w->surface->raster());
}

void Form2::activate(Surface &surface) {
    P1 = kDegreeToRadian;
    lesson_.Incr = kStartRatio;
    showRatio();
    COORDINATE(surface);
    TRACCIA(surface);
}

void Form2::HScroll1_Change() {
    if (Form2Window *w = ui())
        scrollChanged(w->HScroll1->value(), w->surface->raster());
}

void Form2::scrollChanged(int value, Surface &surface) {
    const double ratio = value * kRatioStep + kStartRatio;
    // A taller figure would hide under the flatter ones drawn so far, so only then is the
    // picture cleared; moving right leaves the earlier figures on screen.
    if (lesson_.Incr > ratio)
        surface.clear();
    lesson_.Incr = ratio;
    showRatio();
    COORDINATE(surface);
    TRACCIA(surface);
}

void Form2::COORDINATE(Surface &surface) {
    surface.selectUnit(Surface::Unit::UserDefined);
    surface.setPenWidth(1);
    surface.setScaleWidth(kScaleWidth);
    surface.setScaleHeight(toSingle(lesson_.Incr * static_cast<double>(surface.scaleWidth())));
    const float width = surface.scaleWidth();
    const float height = surface.scaleHeight();
    CX = width / 2 + 20000;
    CY = height / 2;
    surface.line(CX, 0, CX, height);
    surface.line(0, CY, width, CY);
    TRACCIA(surface);
}

// The test figure: 3600 points on a circle in user units, clockwise on screen from the right.
void Form2::TRACCIA(Surface &surface) {
    const double p1 = P1;
    for (double i = 0; i <= 360; i += 0.1) {
        XR = std::cos(p1 * i) * kRadius;
        YR = std::sin(p1 * i) * kRadius;
        surface.setPenWidth(1);
        surface.point(toSingle(CX + XR), toSingle(CY + YR), kCircleColour);
    }
}

void Form2::Command1_Click() {
    if (lesson_.Incr > kThreshold)
        shell_.showScreen(ScreenId::Form3);
    else
        shell_.message(QStringLiteral("Impostare la risoluzione SCHERMO"));
}

void Form2::Command3_Click() {
    shell_.endProgram();
}

QString Form2::ratioText(double ratio) {
    return QLocale().toString(ratio, 'g', 15);
}

void Form2::showRatio() {
    if (Form2Window *w = ui()) {
        const QString text = ratioText(lesson_.Incr);
        w->Text1->setText(text);
        w->HScroll1->showValue(lesson_.Incr, text);
    }
}

QList<ActivationListener *> Form2::activationListeners() const {
    if (ui() == nullptr)
        return {};
    return {ui()->surface};
}
