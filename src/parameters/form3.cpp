/*
 * Shows a window of seven number fields and, when AVANTI is clicked, reads them one after another
 * into the form's values before it opens the next screen. createWindow() builds the widgets and
 * keeps pointers to them in the window object; the other methods reach them through ui() and leave
 * fields and values alone when that gives null. Each LeggiText method hands one field and its
 * value to readField(), and Command2_Click() looks at the value after each reading to decide
 * whether to go on. The values outlast a click, so anyRejected() can answer from them later
 * without touching the fields.
 */
#include "parameters/form3.h"

#include "app/controls.h"
#include "app/noteview.h"
#include "app/shell.h"
#include "app/twips.h"
#include "parameters/fieldreader.h"
#include "plot/form4.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The parent owns the field and deletes it, and the rectangle counts from the parent's top left
// corner, not from the window's.
QLineEdit *makeField(const QString &name, const QString &text, QRect place, QWidget *parent) {
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setGeometry(place);
    return field;
}

QGroupBox *makeFrame(const QString &name, const QString &caption, QRect place, QWidget *parent) {
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    frame->setGeometry(place);
    return frame;
}

QPushButton *makeButton(const QString &name, const QString &caption, QRect place, QWidget *parent) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    // In a dialog Qt makes push buttons auto-default, and Enter typed in a field would then press
    // one of them.
    button->setAutoDefault(false);
    return button;
}

} // namespace

QWidget *Form3::createWindow() {
    auto *w = new Form3Window;
    // A twip is 1/1440 inch, so 10605 by 7245 is about 7.4 by 5 inches.
    prepareTopLevel(w, twipsSize(10605, 7245));

    w->Label1 =
        makeLabel(QStringLiteral("Label1"), QStringLiteral("IMPOSTARE I VALORI DELLE COSTANTI"),
                  twipsRect(1800, 360, 6135, 375), w);
    w->Label1->setFont(titleFont(true));
    paintRed(w->Label1);

    // The frame is the parent of its labels and fields, so their places count from its corner:
    // Text1 at 1560, 360 in a frame at 720, 960 stands at 2280, 1320 in the window.
    QGroupBox *f1 = w->Frame1 = makeFrame(QStringLiteral("Frame1"), QStringLiteral("ELLISSE A"),
                                          twipsRect(720, 960, 4935, 1935), w);
    makeLabel(QStringLiteral("Label2"), QStringLiteral(" Asse Maggiore"),
              twipsRect(240, 360, 1215, 255), f1);
    w->Text1 = makeField(QStringLiteral("Text1"), QStringLiteral("20"),
                         twipsRect(1560, 360, 495, 375), f1);
    makeLabel(QStringLiteral("Label3"), QStringLiteral("Asse Minore"),
              twipsRect(240, 960, 1335, 255), f1);
    w->Text2 = makeField(QStringLiteral("Text2"), QStringLiteral("10"),
                         twipsRect(1560, 960, 495, 375), f1);
    makeLabel(QStringLiteral("Label7"), QStringLiteral("Valore di ALFA0"),
              twipsRect(2280, 720, 1215, 255), f1);
    w->Text6 = makeField(QStringLiteral("Text6"), QStringLiteral("90"),
                         twipsRect(3720, 720, 615, 375), f1);

    QGroupBox *f2 = w->Frame2 = makeFrame(QStringLiteral("Frame2"), QStringLiteral("ELLISSE B"),
                                          twipsRect(720, 3240, 4935, 2175), w);
    makeLabel(QStringLiteral("Label5"), QStringLiteral(" Asse Maggiore"),
              twipsRect(240, 480, 1215, 255), f2);
    w->Text3 = makeField(QStringLiteral("Text3"), QStringLiteral("10"),
                         twipsRect(1440, 360, 495, 375), f2);
    makeLabel(QStringLiteral("Label4"), QStringLiteral("Asse Minore"),
              twipsRect(240, 1080, 1335, 255), f2);
    w->Text4 = makeField(QStringLiteral("Text4"), QStringLiteral("5"),
                         twipsRect(1440, 1080, 495, 375), f2);
    makeLabel(QStringLiteral("Label8"), QStringLiteral("Valore di ALFA1"),
              twipsRect(2280, 360, 1215, 375), f2);
    w->Text7 = makeField(QStringLiteral("Text7"), QStringLiteral("145"),
                         twipsRect(3720, 360, 615, 375), f2);
    makeLabel(QStringLiteral("Label9"), QStringLiteral("Valore di ALFAn"),
              twipsRect(2280, 1080, 1215, 255), f2);
    w->Text8 = makeField(QStringLiteral("Text8"), QStringLiteral("270"),
                         twipsRect(3720, 1080, 615, 375), f2);

    w->Command1 = makeButton(QStringLiteral("Command1"), QStringLiteral("ESCI"),
                             twipsRect(1080, 6000, 1935, 735), w);
    // With the window as context the connection ends when the window is destroyed. The lambda
    // holds this form's pointer, so the form must live as long as the window can be clicked.
    QObject::connect(w->Command1, &QPushButton::clicked, w, [this] { Command1_Click(); });
    w->Command2 = makeButton(QStringLiteral("Command2"), QStringLiteral("AVANTI"),
                             twipsRect(4080, 6000, 1935, 735), w);
    QObject::connect(w->Command2, &QPushButton::clicked, w, [this] { Command2_Click(); });

    w->OLE1 = new NoteView(QStringLiteral(":/notes/alfa0-note"), false, w);
    w->OLE1->setObjectName(QStringLiteral("OLE1"));
    w->OLE1->setGeometry(twipsRect(5880, 1560, 3735, 615));

    // Tab goes from the two buttons to the fields in the order of their numbers, so Text6 comes
    // after Text4 although it stands in the first frame. The loop links neighbours, eight pairs
    // for nine widgets, and needs them all created already.
    QWidget *order[] = {w->Command2, w->Command1, w->Text1, w->Text2, w->Text3,
                        w->Text4,    w->Text6,    w->Text7, w->Text8};
    for (size_t k = 1; k < std::size(order); ++k)
        QWidget::setTabOrder(order[k - 1], order[k]);
    // The window is not shown yet: Qt remembers the choice and gives the button the focus once the
    // window becomes active.
    w->Command2->setFocus();
    return w;
}

// The only step that takes the red marking off the fields.
void Form3::Form_Activate() {
    Form3Window *w = ui();
    if (w == nullptr)
        return;
    // Only the colour goes back to normal. A value rejected before stays rejected until its field
    // is read again.
    for (QLineEdit *field : {w->Text1, w->Text2, w->Text3, w->Text4, w->Text6, w->Text7, w->Text8})
        setFieldColour(*field, kFieldNormal);
}

void Form3::Command1_Click() {
    shell_.endProgram();
}

void Form3::Command2_Click() {
    // Each value is checked before the next field is read, so the first rejection ends the click.
    // If Text3 is rejected, VALa and VALb are new, while VALd and the three angles keep what an
    // earlier reading left.
    LeggiText1();
    if (VALa.isRejected())
        return;
    LeggiText2();
    if (VALb.isRejected())
        return;
    LeggiText3();
    if (VALc.isRejected())
        return;
    LeggiText4();
    if (VALd.isRejected())
        return;
    LeggiText6();
    if (ALFA0.isRejected())
        return;
    LeggiText7();
    if (ALFA1.isRejected())
        return;
    LeggiText8();
    if (ALFAn.isRejected())
        return;
    if (Miocolor < 0)
        Miocolor = 0;
    // Out of range on either side means back to 0, not to the nearest end: -1 and 7 both become 0,
    // while 6 stays. It runs only after all seven values were accepted.
    if (Miocolor > 6)
        Miocolor = 0;
    shell_.showScreen(shell_.form4());
}

// Answers from the last readings, not from the text now in the fields.
bool Form3::anyRejected() const {
    for (const FieldValue *v : {&VALa, &VALb, &VALc, &VALd, &ALFA0, &ALFA1, &ALFAn}) {
        if (v->isRejected())
            return true;
    }
    return false;
}

void Form3::LeggiText1() {
    if (Form3Window *w = ui())
        readField(*w->Text1, VALa, {QStringLiteral("Asse Magg.di A non è un numero")}, shell_);
}

void Form3::LeggiText2() {
    if (Form3Window *w = ui())
        readField(*w->Text2, VALb, {QStringLiteral("Asse Min. di A non è un numero")}, shell_);
}

void Form3::LeggiText3() {
    if (Form3Window *w = ui())
        readField(*w->Text3, VALc, {QStringLiteral("Asse Magg. di B non è un numero")}, shell_);
}

void Form3::LeggiText4() {
    if (Form3Window *w = ui())
        readField(*w->Text4, VALd, {QStringLiteral("Asse Min. di B non è un numero")}, shell_);
}

// The one reading that sets the second option to true; the other six leave it at its default, so
// the seven calls are not interchangeable.
void Form3::LeggiText6() {
    if (Form3Window *w = ui())
        readField(*w->Text6, ALFA0, {QStringLiteral("ALFA0 non è un numero"), true}, shell_);
}

void Form3::LeggiText7() {
    if (Form3Window *w = ui())
        readField(*w->Text7, ALFA1, {QStringLiteral("ALFA1 non è un numero")}, shell_);
}

void Form3::LeggiText8() {
    if (Form3Window *w = ui())
        readField(*w->Text8, ALFAn, {QStringLiteral("ALFAn non è un numero")}, shell_);
}
