// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell.h"
#include "screens/fieldreader.h"
#include "screens/form1.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "screens/form4.h"
#include "support.h"
#include "walk.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <memory>

namespace {
// In Italian the comma is the decimal sign and the point groups digits; in English the two are
// swapped. Naming both locales keeps the table rows independent of the machine's own settings.
const QLocale kItalian(QLocale::Italian, QLocale::Italy);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
} // namespace

// Drives Form3 through its real widgets and compares four results: the messages captured by the
// fixture, the text and colour of a field, the value stored in the lesson, and whether Form4 got a
// window. Each test starts from a new shell, walks to the parameters screen, then either calls one
// reader directly or clicks Command2, which runs the readers in sequence. The message hook set in
// init() is what lets a test see the field at the moment the message appears, before the reader
// has finished with it.
class ParametersTest : public QObject, public ShellFixture {
    Q_OBJECT

    // What the field showed while its message was open.
    QString textWhileShown;
    QColor colourWhileShown;
    // Field to observe during a message. While it is null the hook records nothing, so tests that
    // don't need the snapshot can ignore it.
    QLineEdit *watched = nullptr;

    Form3 &openForm3() { return walkToParameters(*shell); }

    // Clicks the button itself, so the readers, the colour index step and the opening of the plot
    // run in their real order.
    void pressAvanti() {
        QTest::mouseClick(shell->form3().ui()->Command2, Qt::LeftButton);
        settle();
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so no row inherits
    // lesson values, colours or messages from the one before.
    void init() {
        makeShell();
        // The lambda looks at watched when a message comes, not when the hook is installed, so a
        // test can choose its field after init() has run.
        messages->onShow = [this](const QString &) {
            if (watched != nullptr) {
                textWhileShown = watched->text();
                colourWhileShown = fieldColour(*watched);
            }
        };
        // The test object outlives a single row, so the pointer would otherwise still refer to a
        // field of the shell dropped by cleanup().
        watched = nullptr;
    }
    void cleanup() { dropShell(); }

    // The value column counts only where isNumber is true; the refused rows carry 0.0 as a filler
    // that is not compared.
    void numericTest_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << kItalian << "20" << true << 20.0;
        QTest::newRow("comma decimal") << kItalian << "2,5" << true << 2.5;
        QTest::newRow("negative fraction") << kItalian << "-0,25" << true << -0.25;
        QTest::newRow("blanks around") << kItalian << "  7 " << true << 7.0;
        QTest::newRow("exponent") << kItalian << "1e3" << true << 1000.0;
        QTest::newRow("zero") << kItalian << "0" << true << 0.0;
        // The point is the Italian grouping sign, so the text must be refused and not quietly read
        // as 15 or 1.5.
        QTest::newRow("point is no decimal in Italian") << kItalian << "1.5" << false << 0.0;
        QTest::newRow("english decimal") << kEnglish << "1.5" << true << 1.5;
        // A plain locale conversion could take this as one thousand. Refusing it keeps a user who
        // meant the point as a decimal sign from getting a value a thousand times too large.
        QTest::newRow("italian grouping is refused") << kItalian << "1.000" << false << 0.0;
        QTest::newRow("italian grouping, larger") << kItalian << "2.500.000" << false << 0.0;
        QTest::newRow("english grouping is refused") << kEnglish << "1,000" << false << 0.0;
        QTest::newRow("english thousand") << kEnglish << "1000" << true << 1000.0;
        QTest::newRow("comma is no decimal in English") << kEnglish << "2,5" << false << 0.0;
        QTest::newRow("empty") << kItalian << "" << false << 0.0;
        QTest::newRow("blanks only") << kItalian << "   " << false << 0.0;
        QTest::newRow("word") << kItalian << "abc" << false << 0.0;
        QTest::newRow("blank inside") << kItalian << "1 2" << false << 0.0;
        QTest::newRow("trailing letter") << kItalian << "12a" << false << 0.0;
        QTest::newRow("inf") << kEnglish << "inf" << false << 0.0;
        QTest::newRow("nan") << kEnglish << "nan" << false << 0.0;
        // A double ends near 1.8e308, so 1e999 has no finite value and must give no number, not
        // infinity. The row with 1.7e308 holds the other side of that limit.
        QTest::newRow("overflow") << kItalian << "1e999" << false << 0.0;
        QTest::newRow("largest finite") << kEnglish << "1.7e308" << true << 1.7e308;
    }
    void numericTest() {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const std::optional<double> parsed = parseNumber(text, locale);
        // Checked first because a failed QCOMPARE leaves the function: the optional is
        // dereferenced below only when it is known to hold a number.
        QCOMPARE(parsed.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*parsed, value);
    }

    // Each of the seven readers with a good and a bad text: message, text, colour and value.
    void readers_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        // The row name doubles as the key under which readers() finds the widget, the reader and
        // the stored value, so a new row here needs an entry in that table too.
        const char *rows[][2] = {{"Text1", "Asse Magg.di A non è un numero"},
                                 {"Text2", "Asse Min. di A non è un numero"},
                                 {"Text3", "Asse Magg. di B non è un numero"},
                                 {"Text4", "Asse Min. di B non è un numero"},
                                 {"Text6", "ALFA0 non è un numero"},
                                 {"Text7", "ALFA1 non è un numero"},
                                 {"Text8", "ALFAn non è un numero"}};
        // The messages contain an accented letter, so the bytes must be decoded as UTF-8 to equal
        // the strings the screen shows.
        for (auto &row : rows)
            QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
    }
    // Takes one field through a whole life: good text, bad text, bad again, corrected, and grouped
    // digits. The steps build on each other, since the message list grows and the colour left by
    // one step is the starting point of the next.
    void readers() {
        QFETCH(QString, field);
        QFETCH(QString, message);
        Form3 &form3 = openForm3();
        Form3Window *w = form3.ui();
        // Binds a box to its reader and to the lesson member it fills. Pointers to members let one
        // test body serve all the rows.
        struct Reader {
            QLineEdit *box;
            void (Form3::*read)();
            FieldValue Lesson::*value;
        };
        // Built anew for each row because the boxes belong to the window of the current shell.
        const QHash<QString, Reader> readers = {
            {"Text1", {w->Text1, &Form3::LeggiText1, &Lesson::VALa}},
            {"Text2", {w->Text2, &Form3::LeggiText2, &Lesson::VALb}},
            {"Text3", {w->Text3, &Form3::LeggiText3, &Lesson::VALc}},
            {"Text4", {w->Text4, &Form3::LeggiText4, &Lesson::VALd}},
            {"Text6", {w->Text6, &Form3::LeggiText6, &Lesson::ALFA0}},
            {"Text7", {w->Text7, &Form3::LeggiText7, &Lesson::ALFA1}},
            {"Text8", {w->Text8, &Form3::LeggiText8, &Lesson::ALFAn}}};
        const Reader r = readers.value(field);
        // Must be set before the first rejected read, or the hook would have no field to take its
        // snapshot from.
        watched = r.box;

        // A negative fraction is accepted by all seven readers, ALFA0 included. The value -12.5 is
        // exact in binary, so comparing for equality is sound.
        r.box->setText(QStringLiteral("-12,5"));
        (form3.*r.read)();
        QVERIFY(messages->texts.isEmpty());
        QCOMPARE((shell->lesson().*r.value).value(), -12.5);
        QVERIFY(!(shell->lesson().*r.value).isRejected());
        QCOMPARE(fieldColour(*r.box), kFieldNormal);

        r.box->setText(QStringLiteral("dieci"));
        (form3.*r.read)();
        QCOMPARE(messages->texts, QStringList{message});
        // The snapshot proves the order inside the reader: the message opens while the bad text
        // and the normal colour are still there, and the field is emptied and turned red
        // afterwards.
        QCOMPARE(textWhileShown, QStringLiteral("dieci"));
        QCOMPARE(colourWhileShown, kFieldNormal);
        QCOMPARE(r.box->text(), QString());
        QCOMPARE(fieldColour(*r.box), kFieldRejected);
        QVERIFY((shell->lesson().*r.value).isRejected());

        // Read again without typing: the same message, still empty and red.
        (form3.*r.read)();
        // The field was emptied by the first rejection, so this read fails on a text without any
        // number, and the snapshot now finds the red left behind by that rejection.
        QCOMPARE(messages->texts, (QStringList{message, message}));
        QCOMPARE(colourWhileShown, kFieldRejected);
        QVERIFY((shell->lesson().*r.value).isRejected());

        // Corrected: the number is stored, the field stays red until the next activation.
        r.box->setText(QStringLiteral("3"));
        (form3.*r.read)();
        // The count stays at 2, which shows that the good text raised no further message.
        QCOMPARE(messages->texts.size(), 2);
        QCOMPARE((shell->lesson().*r.value).value(), 3.0);
        QCOMPARE(fieldColour(*r.box), kFieldRejected);
        // Activation, not a successful read, is what restores the normal colour.
        form3.Form_Activate();
        QCOMPARE(fieldColour(*r.box), kFieldNormal);

        // Digit grouping, in Italian "1.000", is refused with the field's own message.
        r.box->setText(QStringLiteral("1.000"));
        (form3.*r.read)();
        QCOMPARE(messages->texts, (QStringList{message, message, message}));
        QVERIFY((shell->lesson().*r.value).isRejected());
        QCOMPARE(fieldColour(*r.box), kFieldRejected);
    }

    void zeroAlfa0IsRefusedAndTheFieldLeftAlone_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative zero") << "-0";
        QTest::newRow("zero with decimals") << "0,000";
    }
    // Zero gets its own message and, unlike text that is no number, stays in the field. The rows
    // show that the test is on the value and not on the spelling: -0 and 0,000 both compare equal
    // to 0.
    void zeroAlfa0IsRefusedAndTheFieldLeftAlone() {
        QFETCH(QString, text);
        Form3 &form3 = openForm3();
        QLineEdit *box = form3.ui()->Text6;
        // Starting from red makes a reader that resets the colour visible; from the normal colour,
        // leaving it alone and resetting it would look the same.
        setFieldColour(*box, kFieldRejected); // left red by an earlier rejection
        box->setText(text);
        form3.LeggiText6();
        QCOMPARE(messages->texts, QStringList{QStringLiteral("Non Valido ALFA0=0 ")});
        QCOMPARE(box->text(), text);
        QCOMPARE(fieldColour(*box), kFieldRejected);
        // The stored value is marked rejected even though the text parsed. The plot's step sizes
        // are quotients over ALFA0, such as 125 / 90 with the defaults, so a zero must not reach
        // it as a number.
        QVERIFY(shell->lesson().ALFA0.isRejected());
    }

    // The ban on zero belongs to ALFA0 alone. A FieldValue keeps "holds 0" and "was rejected"
    // apart, so a caller has to ask isRejected() and can't use 0 as a sign of failure.
    void zeroElsewhereIsANumber() {
        Form3 &form3 = openForm3();
        form3.ui()->Text1->setText(QStringLiteral("0"));
        form3.LeggiText1();
        QVERIFY(messages->texts.isEmpty());
        QVERIFY(!shell->lesson().VALa.isRejected());
        QCOMPARE(shell->lesson().VALa.value(), 0.0);
        QVERIFY(!FieldValue::number(0.0).isRejected());
        QVERIFY(FieldValue::rejected().isRejected());
    }

    // Nothing is typed, so the values come from the texts the window starts with, and a clean pass
    // is what gives Form4 its window.
    void avantiWithTheDefaults() {
        openForm3();
        pressAvanti();
        QVERIFY(messages->texts.isEmpty());
        QCOMPARE(shell->lesson().VALa.value(), 20.0);
        QCOMPARE(shell->lesson().VALb.value(), 10.0);
        QCOMPARE(shell->lesson().VALc.value(), 10.0);
        QCOMPARE(shell->lesson().VALd.value(), 5.0);
        QCOMPARE(shell->lesson().ALFA0.value(), 90.0);
        QCOMPARE(shell->lesson().ALFA1.value(), 145.0);
        QCOMPARE(shell->lesson().ALFAn.value(), 270.0);
        QVERIFY(shell->form4().window() != nullptr);
        QCOMPARE(shell->lastActiveScreen(), &shell->form4());
    }

    // Two fields are bad at once, Text3 and Text7, to show that a press reports just the first in
    // reading order and leaves the rest alone.
    void avantiStopsAtTheFirstRejectedField() {
        Form3 &form3 = openForm3();
        Form3Window *w = form3.ui();
        w->Text1->setText(QStringLiteral("21"));
        w->Text2->setText(QStringLiteral("11"));
        w->Text3->setText(QStringLiteral("tre"));
        w->Text7->setText(QStringLiteral("sette"));
        pressAvanti();
        QCOMPARE(messages->texts, QStringList{QStringLiteral("Asse Magg. di B non è un numero")});
        QCOMPARE(shell->lesson().VALa.value(), 21.0);
        QCOMPARE(shell->lesson().VALb.value(), 11.0);
        // Three states can be told apart here: a stored number, a rejected value, and a field not
        // yet read, which has no number and was not refused either.
        QVERIFY(shell->lesson().VALc.isRejected());
        QVERIFY(!shell->lesson().VALd.hasNumber() && !shell->lesson().ALFA1.hasNumber()); // not read
        QCOMPARE(w->Text7->text(), QStringLiteral("sette"));
        QCOMPARE(fieldColour(*w->Text7), kFieldNormal);
        QVERIFY(shell->form4().window() == nullptr);

        // With Text3 good, the second press gets past Text4 and Text6 and stops at Text7.
        w->Text3->setText(QStringLiteral("9"));
        pressAvanti();
        QCOMPARE(messages->texts.last(), QStringLiteral("ALFA1 non è un numero"));
        QCOMPARE(fieldColour(*w->Text3), kFieldRejected); // corrected, still red
        QVERIFY(shell->form4().window() == nullptr);

        // Text7 is repaired so that the zero in Text6 is the sole reason left to stop. The total
        // of 3 below means one message per press.
        w->Text6->setText(QStringLiteral("0"));
        w->Text7->setText(QStringLiteral("145"));
        pressAvanti();
        QCOMPARE(messages->texts.last(), QStringLiteral("Non Valido ALFA0=0 "));
        QCOMPARE(messages->texts.size(), 3);
        QVERIFY(shell->form4().window() == nullptr);
    }

    // Values 0 to 6 are kept and anything else becomes 0. It is a reset, not a remainder: 12 gives
    // 0, where 12 modulo 7 would give 5.
    void colourIndexIsBroughtIntoRange_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("negative") << -3 << 0;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("six") << 6 << 6;
        QTest::newRow("seven") << 7 << 0;
        QTest::newRow("twelve") << 12 << 0;
    }
    void colourIndexIsBroughtIntoRange() {
        QFETCH(int, before);
        QFETCH(int, after);
        Form3 &form3 = openForm3();
        form3.ui()->Text6->setText(QStringLiteral("-1")); // no transition point: Miocolor + 1 only
        // Set after the walk and before the click, because the click is what normalises it.
        // Starting from 12, the index becomes 0 and the plot then leaves 1; starting from 6, it
        // leaves 7.
        shell->lesson().Miocolor = static_cast<qint16>(before);
        pressAvanti();
        QVERIFY(messages->texts.isEmpty());
        // The plot's first curve advanced the normalised index by one.
        QCOMPARE(int(shell->lesson().Miocolor), after + 1);
    }

    void rejectedAvantiLeavesTheColourIndex() {
        Form3 &form3 = openForm3();
        // 9 lies outside 0 to 6, so a normalisation that ran in spite of the rejection would show
        // up as a changed value.
        shell->lesson().Miocolor = 9;
        // Text8 is the last field read, so the six before it have passed and the index must still
        // be untouched.
        form3.ui()->Text8->clear();
        pressAvanti();
        QCOMPARE(shell->lesson().Miocolor, qint16(9));
    }

    void layoutAsDesigned() {
        Form3 &form3 = openForm3();
        Form3Window *w = form3.ui();
        QCOMPARE(w->windowTitle(), QStringLiteral("Form3"));
        QVERIFY(w->isMaximized());
        QCOMPARE(w->Label1->text(), QStringLiteral("IMPOSTARE I VALORI DELLE COSTANTI"));
        QCOMPARE(w->Label1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(w->Label1->font().bold());
        QCOMPARE(w->Frame1->title(), QStringLiteral("ELLISSE A"));
        QCOMPARE(w->Frame2->title(), QStringLiteral("ELLISSE B"));
        QCOMPARE(w->Frame1->geometry(), QRect(48, 64, 329, 129));
        QCOMPARE(w->Text3->parentWidget(), w->Frame2);
        QCOMPARE(w->Text3->geometry(), QRect(96, 24, 33, 25));
        QCOMPARE(w->findChild<QLabel *>("Label2")->text(), QStringLiteral(" Asse Maggiore"));
        QCOMPARE(w->findChild<QLabel *>("Label5")->text(), QStringLiteral(" Asse Maggiore"));
        QCOMPARE(w->findChild<QLabel *>("Label3")->text(), QStringLiteral("Asse Minore"));
        QCOMPARE(w->findChild<QLabel *>("Label9")->text(), QStringLiteral("Valore di ALFAn"));
        // Listed in reading order to match the fields below by position; the two lists must stay
        // the same length and order.
        const QStringList defaults = {"20", "10", "10", "5", "90", "145", "270"};
        const QList<QLineEdit *> fields = {w->Text1, w->Text2, w->Text3, w->Text4,
                                           w->Text6, w->Text7, w->Text8};
        for (int k = 0; k < fields.size(); ++k)
            QCOMPARE(fields[k]->text(), defaults[k]);
        QCOMPARE(w->Command1->text(), QStringLiteral("ESCI"));
        QCOMPARE(w->Command2->text(), QStringLiteral("AVANTI"));
        QCOMPARE(w->OLE1->geometry(), QRect(392, 104, 249, 41));

        // The keyboard focus starts on the button that goes on, so the tab chain below begins
        // there and not at the first field.
        QCOMPARE(QApplication::focusWidget(), w->Command2);
        QList<QWidget *> chain = {w->Command2, w->Command1, w->Text1, w->Text2, w->Text3,
                                  w->Text4,    w->Text6,    w->Text7, w->Text8};
        QCOMPARE(tabChain(chain.size()), chain);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ParametersTest)
#include "test_parameters.moc"
