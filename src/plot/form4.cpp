/*
 * Builds the plot window and draws on its retained surface the axes through O and O' and the
 * ellipses A and B. An activation goes through plot, which reads the two fields of O', takes the
 * other values from the parameters form, sets scale and pen, draws, and ends in CALCOLA. Those
 * values and the origin stay in members after plot returns. The buttons go back to the parameters,
 * clear and plot again, end the program or call CALCOLA on the surface as it stands.
 */
#include "plot/form4.h"

#include "app/controls.h"
#include "app/degrees.h"
#include "app/shell.h"
#include "app/twips.h"
#include "app/wrapbutton.h"
#include "calibration/form2.h"
#include "parameters/fieldreader.h"
#include "parameters/form3.h"
#include "plot/bounds.h"
#include "surface/surfacewidget.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>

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

    // Auto-default is turned off explicitly because Qt turns it on for a push button inside a
    // dialog, where Enter typed in a field would press one.
    auto button = [w](QPushButton *b, const char *name, QRect place) {
        b->setParent(w);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        b->setAutoDefault(false);
        return b;
    };
    w->Command1 = button(new QPushButton(QStringLiteral("RIPRENDI")), "Command1",
                         twipsRect(960, 720, 1695, 615));
    w->Command2 = button(new WrapButton(QStringLiteral("Cancella e riprendi")), "Command2",
                         twipsRect(3000, 720, 1695, 615));
    w->Command3 = button(new QPushButton(QStringLiteral("ESCI")), "Command3",
                         twipsRect(960, 1800, 1695, 615));
    w->Command4 = button(new WrapButton(QStringLiteral("Traccia linee di LIVELLO")), "Command4",
                         twipsRect(3000, 1800, 1695, 615));
    // The window is the context object, so the connections go when it goes. The lambdas hold this
    // Form4 by bare pointer, so it must still exist whenever a button can be clicked.
    QObject::connect(w->Command1, &QPushButton::clicked, w, [this] { Command1_Click(); });
    QObject::connect(w->Command2, &QPushButton::clicked, w, [this] { Command2_Click(); });
    QObject::connect(w->Command3, &QPushButton::clicked, w, [this] { Command3_Click(); });
    QObject::connect(w->Command4, &QPushButton::clicked, w, [this] { Command4_Click(); });

    // The large label first, so that the small captions and the fields stand in front of it.
    w->Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("Coordinate di  O'"),
                          twipsRect(5280, 960, 1575, 1335), w, true);
    makeLabel(QStringLiteral("Label2"), QStringLiteral("OX"), twipsRect(5280, 1320, 375, 255), w,
              true);
    makeLabel(QStringLiteral("Label4"), QStringLiteral("OX"), twipsRect(5280, 1320, 375, 255), w,
              true);
    makeLabel(QStringLiteral("Label3"), QStringLiteral("OY"), twipsRect(5280, 1800, 375, 375), w,
              true);
    makeLabel(QStringLiteral("Label5"), QStringLiteral("OY"), twipsRect(5280, 1800, 495, 375), w,
              true);

    w->Text1 = new QLineEdit(QStringLiteral("30"), w);
    w->Text1->setObjectName(QStringLiteral("Text1"));
    w->Text1->setGeometry(twipsRect(5880, 1320, 495, 285));
    w->Text2 = new QLineEdit(QStringLiteral("20"), w);
    w->Text2->setObjectName(QStringLiteral("Text2"));
    w->Text2->setGeometry(twipsRect(5880, 1800, 495, 285));

    // Each call puts one widget right after the one before it, so the pairs must be chained in
    // this order. The OY field comes before the OX field.
    QWidget *order[] = {w->Command3, w->Command2, w->Command1, w->Command4, w->Text2, w->Text1};
    for (size_t k = 1; k < std::size(order); ++k)
        QWidget::setTabOrder(order[k - 1], order[k]);
    w->Command3->setFocus();
    return w;
}

void Form4::Form_Activate() {
    if (Form4Window *w = ui())
        plot(w->surface->raster());
}

// The surface is not cleared here, unlike in Command2_Click.
void Form4::Command1_Click() {
    shell_.showScreen(shell_.form3());
}

// The clearing comes before the fields are read, so when plot stops at a rejected value the
// surface stays empty.
void Form4::Command2_Click() {
    if (Form4Window *w = ui()) {
        w->surface->raster().clear();
        Form_Activate();
    }
}

void Form4::Command3_Click() {
    shell_.endProgram();
}

// Neither the fields nor the parameters are read again here, and the flag is true where plot
// passes false.
void Form4::Command4_Click() {
    if (Form4Window *w = ui())
        CALCOLA(w->surface->raster(), true);
}

// A field of O' that reads as a number again loses its red marking.
void Form4::readCentreField(QLineEdit *field, FieldValue &variable, const QString &message) {
    readField(*field, variable, {message}, shell_);
    if (variable.hasNumber())
        setFieldColour(*field, kFieldNormal);
}

void Form4::LeggiText1() {
    if (Form4Window *w = ui())
        readCentreField(w->Text1, OX, kOXMessage);
}

void Form4::LeggiText2() {
    if (Form4Window *w = ui())
        readCentreField(w->Text2, OY, kOYMessage);
}

// Each early return comes before the first call on the surface, so a rejected value leaves the
// picture as it was. OY is not read while OX is rejected.
void Form4::plot(Surface &surface) {
    LeggiText1();
    if (OX.isRejected())
        return;
    LeggiText2();
    if (OY.isRejected())
        return;
    Form3 &form3 = shell_.form3();
    // Tested before anything is copied, so the members keep the values of the last plot that got
    // past this point.
    if (form3.anyRejected()) {
        shell_.message(kInvalidParameters);
        return;
    }

    P1 = kDegreeToRadian;
    Va = form3.VALa.value();
    Vb = form3.VALb.value();
    Vc = form3.VALc.value();
    Vd = form3.VALd.value();
    AF0 = form3.ALFA0.value();
    AF1 = form3.ALFA1.value();
    AFn = form3.ALFAn.value();

    surface.selectUnit(Surface::Unit::Centimetre);
    surface.setPenWidth(2);
    surface.setScaleWidth(150);
    // The height follows from the width through the calibration ratio: with Incr 0.6, 150 units
    // across give 90 down.
    surface.setScaleHeight(toSingle(surface.scaleWidth() * shell_.form2().Incr));
    const float width = surface.scaleWidth();
    // O lies 10 units right of the middle: a width of 150 puts it at 85.
    CX = width / 2 + 10;
    const float height = surface.scaleHeight();
    CY = height / 2;

    // The axes through O, then the dotted axes through O'.
    surface.line(CX, 0, CX, height);
    surface.line(0, CY, width, CY);
    surface.setPenWidth(1);
    surface.setPenStyle(Surface::PenStyle::Dotted);
    const double ox = OX.value(), oy = OY.value();
    // OY is subtracted because y grows downwards on the surface. With O at (85, 45), the starting
    // values 30 and 20 put O' at (115, 25).
    const float xB = toSingle(CX + ox), yB = toSingle(CY - oy);
    if (finiteEnds(xB, 0, xB, height))
        surface.line(xB, 0, xB, height);
    if (finiteEnds(0, yB, width, yB))
        surface.line(0, yB, width, yB);

    // Both ellipses at whole degrees of the parametric angle; B's point is dropped whenever A's is.
    for (int i = 0; i <= 360; ++i) {
        // The angle is rounded to single precision before it is widened for cos and sin; keeping
        // it in double would move some points slightly.
        const float theta = P1 * static_cast<float>(i);
        const double c = std::cos(static_cast<double>(theta));
        const double s = std::sin(static_cast<double>(theta));
        const double xA = Va * c, yA = Vb * s;
        if (outside(xA, CX) || outside(yA, CY))
            continue;
        surface.point(toSingle(CX + xA), toSingle(CY - yA), form3.Miocolor);
        // These are offsets from O and hide the outer xB and yB, which are surface coordinates.
        // With ox 30 and Vc 10, degree 0 gives the offset 40, and CX 85 brings it to 125.
        const double xB = ox + Vc * c, yB = oy + Vd * s;
        if (outside(xB, CX) || outside(yB, CY))
            continue;
        surface.point(toSingle(CX + xB), toSingle(CY - yB), form3.Miocolor);
    }

    CALCOLA(surface, false);
}
