// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/form3.h"

#include "screens/controls.h"
#include "screens/fieldreader.h"
#include "screens/lesson.h"
#include "screens/screenhost.h"
#include "surface/twips.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Each field's reader: its field, its variable, its message, and whether zero is refused too.
struct Reader {
    // Pointers to members let one constant table serve whichever window and lesson exist when a
    // reader runs; read() binds them to ui() and lesson_.
    QLineEdit *Form3Window::*field;
    FieldValue Lesson::*variable;
    // UTF-8 bytes, since the texts hold "è"; read() turns them into a QString with fromUtf8.
    const char *message;
    // Left out in a row, it stays false; the ALFA0 row alone sets it.
    bool refuseZero = false;
};
// The row's position is the index that the LeggiText methods pass to read(), so a row inserted or
// moved here changes which field each of them reads. There is no Text5: Text6 stands in row 4,
// Text7 in row 5 and Text8 in row 6.
const Reader kReaders[] = {
    {&Form3Window::Text1, &Lesson::VALa, "Asse Magg.di A non è un numero"},
    {&Form3Window::Text2, &Lesson::VALb, "Asse Min. di A non è un numero"},
    {&Form3Window::Text3, &Lesson::VALc, "Asse Magg. di B non è un numero"},
    {&Form3Window::Text4, &Lesson::VALd, "Asse Min. di B non è un numero"},
    {&Form3Window::Text6, &Lesson::ALFA0, "ALFA0 non è un numero", true},
    {&Form3Window::Text7, &Lesson::ALFA1, "ALFA1 non è un numero"},
    {&Form3Window::Text8, &Lesson::ALFAn, "ALFAn non è un numero"},
};

} // namespace

QWidget *Form3::createWindow() {
    auto *w = new Form3Window;
    prepareTopLevel(w, twipsSize(10605, 7245));
    using C = Control;
    // One row a control, in the order of Control's members.
    // clang-format off
    const Controls c(w, {
        {"Label1", C::Label, "IMPOSTARE I VALORI DELLE COSTANTI", {1800, 360, 6135, 375}},
        {"Frame1", C::Frame, "ELLISSE A", {720, 960, 4935, 1935}},
        {"Label2", C::Label, " Asse Maggiore", {240, 360, 1215, 255}, -1, {}, {}, "Frame1", "Text1"},
        {"Text1",  C::Field, "20", {1560, 360, 495, 375}, 2, "Asse maggiore dell’ellisse A",
         "Semiasse orizzontale a dell’ellisse A, centrata nell’origine O: x = a · cos α", "Frame1"},
        {"Label3", C::Label, "Asse Minore", {240, 960, 1335, 255}, -1, {}, {}, "Frame1", "Text2"},
        {"Text2",  C::Field, "10", {1560, 960, 495, 375}, 3, "Asse minore dell’ellisse A",
         "Semiasse verticale b dell’ellisse A: y = b · sin α", "Frame1"},
        {"Label7", C::Label, "Valore di ALFA0", {2280, 720, 1215, 255}, -1, {}, {}, "Frame1", "Text6"},
        {"Text6",  C::Field, "90", {3720, 720, 615, 375}, 6, "Valore di ALFA0",
         "ALFA0: l’ultimo angolo parametrico sull’ellisse A, in gradi; la curva di transizione fa "
         "un passo, un punto, per grado da 0 ad ALFA0; non può essere 0",
         "Frame1"},
        {"Frame2", C::Frame, "ELLISSE B", {720, 3240, 4935, 2175}},
        {"Label5", C::Label, " Asse Maggiore", {240, 480, 1215, 255}, -1, {}, {}, "Frame2", "Text3"},
        {"Text3",  C::Field, "10", {1440, 360, 495, 375}, 4, "Asse maggiore dell’ellisse B",
         "Semiasse orizzontale dell’ellisse B, centrata nel punto O′ scelto sul grafico", "Frame2"},
        {"Label4", C::Label, "Asse Minore", {240, 1080, 1335, 255}, -1, {}, {}, "Frame2", "Text4"},
        {"Text4",  C::Field, "5", {1440, 1080, 495, 375}, 5, "Asse minore dell’ellisse B",
         "Semiasse verticale dell’ellisse B", "Frame2"},
        {"Label8", C::Label, "Valore di ALFA1", {2280, 360, 1215, 375}, -1, {}, {}, "Frame2", "Text7"},
        {"Text7",  C::Field, "145", {3720, 360, 615, 375}, 7, "Valore di ALFA1",
         "ALFA1: il primo angolo parametrico sull’ellisse B, in gradi", "Frame2"},
        {"Label9", C::Label, "Valore di ALFAn", {2280, 1080, 1215, 255}, -1, {}, {}, "Frame2", "Text8"},
        {"Text8",  C::Field, "270", {3720, 1080, 615, 375}, 8, "Valore di ALFAn",
         "ALFAn: l’ultimo angolo parametrico sull’ellisse B, in gradi", "Frame2"},
        {"Command1", C::Button, "ESCI", {1080, 6000, 1935, 735}, 1},
        {"Command2", C::Button, "AVANTI", {4080, 6000, 1935, 735}, 0},
        {"OLE1", C::Note, ":/notes/alfa0-note", {5880, 1560, 3735, 615}, 9, "Nota su ALFA0", {},
         nullptr, nullptr, "Se ALFA0 < 20 la curva risultante sarà data con punti molto distanti."},
    });
    // clang-format on
    w->Label1 = c.get<QLabel>("Label1");
    w->Label1->setFont(titleFont(true));
    paintRed(w->Label1);
    w->Frame1 = c.get<QGroupBox>("Frame1");
    w->Frame2 = c.get<QGroupBox>("Frame2");
    w->Text1 = c.get<QLineEdit>("Text1");
    w->Text2 = c.get<QLineEdit>("Text2");
    w->Text3 = c.get<QLineEdit>("Text3");
    w->Text4 = c.get<QLineEdit>("Text4");
    w->Text6 = c.get<QLineEdit>("Text6");
    w->Text7 = c.get<QLineEdit>("Text7");
    w->Text8 = c.get<QLineEdit>("Text8");
    w->Command1 = c.get<QPushButton>("Command1");
    w->Command2 = c.get<QPushButton>("Command2");
    w->OLE1 = c.get<QWidget>("OLE1");
    // With the window as context object, Qt drops the connection when the window is destroyed, so
    // the lambda's captured this is not called for a window that is gone.
    QObject::connect(w->Command1, &QPushButton::clicked, w, [this] { Command1_Click(); });
    QObject::connect(w->Command2, &QPushButton::clicked, w, [this] { Command2_Click(); });
    // The keyboard starts on "AVANTI", so the preset values can be accepted without passing
    // through the fields.
    w->Command2->setFocus();
    return w;
}

// The only step that takes the red marking off the fields.
void Form3::Form_Activate() {
    Form3Window *w = ui();
    if (w == nullptr)
        return;
    // Only the look and the invalid state change here. A field emptied by a refusal stays empty,
    // and its variable keeps the rejected mark until the field is read again.
    for (const Reader &r : kReaders)
        setFieldColour(*(w->*r.field), kFieldNormal);
}

void Form3::Command1_Click() {
    shell_.endProgram();
}

// The seven fields in order; the first that holds no number stops the way to the plot.
void Form3::Command2_Click() {
    // The readers return nothing, so each is paired with the variable it writes, where the loop
    // finds the outcome. A wrong pair would test a value that its reader did not set.
    const struct {
        void (Form3::*read)();
        FieldValue Lesson::*value;
    } fields[] = {{&Form3::LeggiText1, &Lesson::VALa},  {&Form3::LeggiText2, &Lesson::VALb},
                  {&Form3::LeggiText3, &Lesson::VALc},  {&Form3::LeggiText4, &Lesson::VALd},
                  {&Form3::LeggiText6, &Lesson::ALFA0}, {&Form3::LeggiText7, &Lesson::ALFA1},
                  {&Form3::LeggiText8, &Lesson::ALFAn}};
    // Reading stores as it goes. With "abc" in Text3, VALa and VALb already hold their new
    // numbers, VALc is rejected, and VALd and the angles keep what they had before.
    for (const auto &f : fields) {
        (this->*f.read)();
        // The reader has already shown its message, so nothing more is said here. A refused zero
        // in ALFA0 stops the way too, though its text stays in the field.
        if ((lesson_.*f.value).isRejected())
            return;
    }
    // A reference, so the correction below is written into the lesson, from which the plot takes
    // its colour index.
    qint16 &Miocolor = lesson_.Miocolor;
    if (Miocolor < 0)
        Miocolor = 0;
    // The index stays within 0 to 6: 6 is kept, while 7 or -1 starts again from 0.
    if (Miocolor > 6)
        Miocolor = 0;
    // Comes last because Form4 copies the seven values out of the lesson when it is activated.
    shell_.showScreen(ScreenId::Form4);
}

// k must be 0 to 6, a row of kReaders; it is not checked. Without a window the variable keeps its
// earlier value.
void Form3::read(int k) {
    const Reader &r = kReaders[k];
    if (Form3Window *w = ui())
        readField(*(w->*r.field), lesson_.*r.variable, {QString::fromUtf8(r.message), r.refuseZero},
                  shell_);
}

void Form3::LeggiText1() {
    read(0);
}

void Form3::LeggiText2() {
    read(1);
}

void Form3::LeggiText3() {
    read(2);
}

void Form3::LeggiText4() {
    read(3);
}

// Passes 4, not 5, as the numbering of the fields skips Text5.
void Form3::LeggiText6() {
    read(4);
}

void Form3::LeggiText7() {
    read(5);
}

void Form3::LeggiText8() {
    read(6);
}
