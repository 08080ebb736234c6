// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"
#include "screens/fieldedit.h"
#include "screens/wrapbutton.h"
#include "surface/surfacewidget.h"
#include "walk.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionButton>

// The keyboard and a screen reader's view of the screens, and Qt's own texts in Italian.
class AccessTest : public QObject, ShellFixture {
    Q_OBJECT

    static QString accessible(QWidget *w, QAccessible::Text kind) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
        return i != nullptr ? i->text(kind) : QString();
    }

    // The captions of the window's labels, buttons and frames that do not fit the place they are
    // drawn in, each as "name: text".
    static QStringList cutCaptions(QWidget *window) {
        QStringList cut;
        auto fits = [](const QWidget *w, const QRect &area, int flags, const QString &text) {
            return area.contains(w->fontMetrics().boundingRect(area, flags, text));
        };
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            if (!fits(label, label->contentsRect(), flags, label->text()))
                cut << label->objectName() + QStringLiteral(": ") + label->text();
        }
        for (const QPushButton *button : window->findChildren<QPushButton *>()) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            QRect area =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            int flags = Qt::AlignCenter;
            if (qobject_cast<const WrapButton *>(button) != nullptr) {
                area.adjust(2, 0, -2, 0);
                flags |= Qt::TextWordWrap;
            }
            if (!fits(button, area, flags, button->text()))
                cut << button->objectName() + QStringLiteral(": ") + button->text();
        }
        for (const QGroupBox *frame : window->findChildren<QGroupBox *>()) {
            if (!fits(frame, frame->rect(), Qt::AlignLeft | Qt::AlignTop, frame->title()))
                cut << frame->objectName() + QStringLiteral(": ") + frame->title();
        }
        return cut;
    }

private slots:
    void init() { makeShell(); }
    void cleanup() { dropShell(); }

    // The right arrow key raises the ratio as the right arrow button does, the left one lowers
    // it, both through the change handler; the other keys keep Qt's ways.
    void arrowKeysMoveTheBarTheirWay() {
        Form2 &form2 = walkToCalibration(*shell);
        QScrollBar *bar = form2.ui()->HScroll1;
        QCOMPARE(QApplication::focusWidget(), bar);
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(bar->value(), 2);
        QCOMPARE(shell->lesson().Incr, 0.55);
        QCOMPARE(form2.ui()->Text1->text(), QStringLiteral("0,55"));
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Left);
        QCOMPARE(bar->value(), 2);
        QCOMPARE(shell->lesson().Incr, 0.55);
        QTest::keyClick(bar, Qt::Key_End);
        QCOMPARE(bar->value(), 30);
        QTest::keyClick(bar, Qt::Key_Home);
        QCOMPARE(bar->value(), 1);
    }

    void theBarShowsItsFocus() {
        Form2 &form2 = walkToCalibration(*shell);
        QScrollBar *bar = form2.ui()->HScroll1;
        QVERIFY(bar->hasFocus());
        const QImage focused = bar->grab().toImage();
        form2.ui()->Text1->setFocus();
        QVERIFY(!bar->hasFocus());
        QVERIFY(focused != bar->grab().toImage());
    }

    // Enter and the keypad's Enter press the focused button, as Space does; with the focus
    // elsewhere they press nothing.
    void enterPressesTheFocusedButton() {
        shell->start();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        Form2 &form2 = shell->form2();
        QVERIFY(form2.window() != nullptr && form2.window()->isVisible());
        QTest::keyClick(form2.ui()->HScroll1, Qt::Key_Right);
        QTest::keyClick(form2.ui()->HScroll1, Qt::Key_Enter, Qt::KeypadModifier);
        settle();
        QVERIFY(shell->form3().window() == nullptr);
        form2.ui()->Command1->setFocus();
        QTest::keyClick(form2.ui()->Command1, Qt::Key_Return, Qt::ControlModifier);
        settle();
        QVERIFY(shell->form3().window() == nullptr);
        QTest::keyClick(form2.ui()->Command1, Qt::Key_Enter, Qt::KeypadModifier);
        settle();
        Form3 &form3 = shell->form3();
        QVERIFY(form3.window() != nullptr && form3.window()->isVisible());
        form3.ui()->Text1->setFocus();
        QTest::keyClick(form3.ui()->Text1, Qt::Key_Return);
        settle();
        QVERIFY(shell->form4().window() == nullptr);
        QVERIFY(messages->texts.isEmpty());
    }

    // Form4 opens on RIPRENDI: an Enter more than the plot needed brings the parameters back and
    // ends nothing; ESCI is still first in the Tab order, reached by Shift+Tab, and ends it.
    void anEnterTooManyOnThePlotEndsNothing() {
        int ended = 0;
        makeShell([&ended] { ++ended; });
        Form3 &form3 = walkToParameters(*shell);
        form3.ui()->Command2->setFocus();
        QTest::keyClick(form3.ui()->Command2, Qt::Key_Return);
        settle();
        Form4Window *w = shell->form4().ui();
        QVERIFY(w != nullptr && w->isVisible());
        QCOMPARE(QApplication::focusWidget(), w->Command1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        QCOMPARE(ended, 0);
        QVERIFY(isActive(form3.ui()));
        QTest::keyClick(form3.ui()->Command2, Qt::Key_Return);
        settle();
        QCOMPARE(QApplication::focusWidget(), w->Command1);
        QTest::keyClick(w->Command1, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), w->Command3);
        QTest::keyClick(w->Command3, Qt::Key_Return);
        settle();
        QCOMPARE(ended, 1);
    }

    // The bar's value, for a screen reader, is the ratio the value box shows; set from there, it
    // moves the bar as a click would.
    void theBarsValueIsTheRatio() {
        Form2 &form2 = walkToCalibration(*shell);
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(form2.ui()->HScroll1);
        QVERIFY(bar != nullptr && bar->valueInterface() != nullptr);
        QCOMPARE(bar->text(QAccessible::Value), QStringLiteral("0,51"));
        QTest::keyClick(form2.ui()->HScroll1, Qt::Key_Right);
        QCOMPARE(bar->text(QAccessible::Value), QStringLiteral("0,55"));
        QCOMPARE(bar->valueInterface()->currentValue().toDouble(), 0.55);
        QCOMPARE(bar->valueInterface()->maximumValue().toDouble(), 1.11);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // The text a screen reader speaks for the value, in place of its own form of the number.
        QVERIFY(bar->attributesInterface() != nullptr);
        using Attributes = QHash<QString, QString>;
        const auto custom = bar->attributesInterface()
                                ->attributeValue(QAccessible::Attribute::Custom)
                                .value<Attributes>();
        QCOMPARE(custom.value(QStringLiteral("valuetext")), QStringLiteral("0,55"));
#else
        // Before, a spin button whose text is the value as the screen writes it.
        QCOMPARE(bar->role(), QAccessible::SpinBox);
        QAccessibleTextInterface *shown = bar->textInterface();
        QVERIFY(shown != nullptr);
        QCOMPARE(shown->text(0, shown->characterCount()), QStringLiteral("0,55"));
        QCOMPARE(shown->selectionCount(), 0);
#endif
        bar->valueInterface()->setCurrentValue(0.61);
        QCOMPARE(form2.ui()->HScroll1->value(), 5);
        QCOMPARE(form2.ui()->Text1->text(), QStringLiteral("0,61"));
        QCOMPARE(bar->text(QAccessible::Value), QStringLiteral("0,61"));
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        QCOMPARE(shown->text(0, shown->characterCount()), QStringLiteral("0,61"));
#endif
    }

    // A field's text is one run from its first character to its last, whatever the offset asked
    // and wherever the caret stands (Tab selects all and leaves it after the last character):
    // a reader that joins the runs of the line reads the whole value.
    void aFieldIsReadWhole() {
        Form3 &form3 = walkToParameters(*shell);
        for (const char *value : {"2", "20", "145", "1000000000", "0,5"}) {
            QLineEdit *field = form3.ui()->Text1;
            field->setText(QString::fromLatin1(value));
            field->selectAll();
            QAccessibleTextInterface *text =
                QAccessible::queryAccessibleInterface(field)->textInterface();
            QVERIFY(text != nullptr);
            const int count = text->characterCount();
            QCOMPARE(count, int(qstrlen(value)));
            QCOMPARE(text->cursorPosition(), count);
            int start = -1, end = -1;
            text->selection(0, &start, &end);
            QCOMPARE(std::pair(start, end), std::pair(0, count));
            for (int offset = 0; offset <= count; ++offset) {
                text->attributes(offset, &start, &end);
                QCOMPARE(std::pair(start, end), std::pair(0, count));
                if (offset < count) {
                    QCOMPARE(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end),
                             QString::fromLatin1(value));
                    QCOMPARE(std::pair(start, end), std::pair(0, count));
                }
            }
        }
    }

    // The drawing is a named picture whose description follows every plot and clear.
    void theDrawingIsDescribed() {
        Form4 &form4 = walkToPlot(*shell, {"20", "10", "10", "5", "90,5", "145", "270"});
        QAccessibleInterface *drawing = QAccessible::queryAccessibleInterface(form4.ui()->surface);
        QCOMPARE(drawing->role(), QAccessible::Graphic);
        QCOMPARE(drawing->text(QAccessible::Name), QStringLiteral("Grafico"));
        auto described = [drawing](const QStringList &parts) {
            const QString text = drawing->text(QAccessible::Description);
            for (const QString &p : parts) {
                if (!text.contains(p))
                    return false;
            }
            return true;
        };
        QVERIFY2(described({"semiassi 20 e 10", "semiassi 10 e 5", "O′ (30; 20)", "ALFA0 90,5",
                            "ALFA1 145", "ALFAn 270", "Una curva", "senza linee di livello"}),
                 qPrintable(drawing->text(QAccessible::Description)));
        QTest::mouseClick(form4.ui()->Command4, Qt::LeftButton);
        QTest::mouseClick(form4.ui()->Command4, Qt::LeftButton);
        QVERIFY(described({"3 curve di transizione sovrapposte", "con le linee di livello"}));
        form4.ui()->Text1->setText(QStringLiteral("-7"));
        QTest::mouseClick(form4.ui()->Command2, Qt::LeftButton);
        QVERIFY(described({"O′ (-7; 20)", "Una curva", "senza linee di livello"}));
        // A clear whose plot stops at a refused field leaves nothing drawn.
        form4.ui()->Text1->setText(QStringLiteral("x"));
        QTest::mouseClick(form4.ui()->Command2, Qt::LeftButton);
        QCOMPARE(drawing->text(QAccessible::Description),
                 QStringLiteral("Nessuna curva tracciata."));
    }

    // A refused field says so in its description while it is red, and only then.
    void aRefusedFieldIsDescribedSo() {
        Form3 &form3 = walkToParameters(*shell);
        QLineEdit *field = form3.ui()->Text2;
        const QString tooltip = accessible(field, QAccessible::Description);
        QCOMPARE(tooltip, field->toolTip());
        field->setText(QStringLiteral("abc"));
        QTest::mouseClick(form3.ui()->Command2, Qt::LeftButton);
        settle();
        QCOMPARE(accessible(field, QAccessible::Description),
                 FieldEdit::kInvalidText + QLatin1Char(' ') + tooltip);
        // A zero ALFA0 is refused without the red marking, and without the description.
        field->setText(QStringLiteral("10"));
        form3.ui()->Text6->setText(QStringLiteral("0"));
        QTest::mouseClick(form3.ui()->Command2, Qt::LeftButton);
        settle();
        QCOMPARE(accessible(form3.ui()->Text6, QAccessible::Description),
                 form3.ui()->Text6->toolTip());
        form3.Form_Activate();
        QCOMPARE(accessible(field, QAccessible::Description), tooltip);
    }

    // Every control a screen reader reaches has a name of its own on its screen, and the fields
    // and the bar say in a tooltip what their value is.
    void everyControlIsNamed() {
        walkToPlot(*shell);
        for (Screen *screen : std::initializer_list<Screen *>{&shell->form1(), &shell->form2(),
                                                              &shell->form3(), &shell->form4()}) {
            QSet<QString> names;
            QList<QWidget *> controls;
            for (QWidget *w : screen->window()->findChildren<QWidget *>()) {
                if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractButton *>(w) ||
                    qobject_cast<QScrollBar *>(w) || w->objectName() == QLatin1String("OLE1"))
                    controls << w;
            }
            QVERIFY(!controls.isEmpty());
            for (QWidget *w : controls) {
                const QString name = accessible(w, QAccessible::Name).trimmed();
                QVERIFY2(!name.isEmpty(), qPrintable(screen->name() + " " + w->objectName()));
                QVERIFY2(!names.contains(name), qPrintable(screen->name() + " " + name));
                names << name;
                if (qobject_cast<QScrollBar *>(w) ||
                    (qobject_cast<QLineEdit *>(w) && screen != &shell->form2()))
                    QVERIFY2(!w->toolTip().isEmpty(), qPrintable(w->objectName()));
            }
        }
        QCOMPARE(accessible(shell->form3().ui()->Text1, QAccessible::Name),
                 QStringLiteral("Asse maggiore dell’ellisse A"));
        QCOMPARE(accessible(shell->form3().ui()->Text3, QAccessible::Name),
                 QStringLiteral("Asse maggiore dell’ellisse B"));
        // A reader takes a label that labels a field before the field's name: the two labels
        // "Asse Maggiore" label no field, so the names are heard.
        for (QLineEdit *field : {shell->form3().ui()->Text1, shell->form3().ui()->Text3})
            QVERIFY(QAccessible::queryAccessibleInterface(field)
                        ->relations(QAccessible::Label)
                        .isEmpty());
    }

    // The focused button shows its focus ring as the screen opens, before any key.
    void theFocusShowsFromTheStart() {
        shell->start();
        settle();
        QWidget *button = QApplication::focusWidget();
        QVERIFY(qobject_cast<QPushButton *>(button) != nullptr);
        QVERIFY(button->window()->testAttribute(Qt::WA_KeyboardFocusChange));
        QVERIFY(button->hasFocus());
        const QImage ring = button->grab().toImage();
        button->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        QVERIFY(button->grab().toImage() != ring);
    }

    // No caption is cut at a desktop's larger fonts: the screens keep their own font, whether
    // the application font is set before they are made or, as a theme such as qt6ct does, while
    // they show, and whether it is one font or, as some themes give, one for each kind of control.
    void captionsFitAtLargerDesktopFonts() {
        const QFont original = QApplication::font();
        auto setDesktopFont = [](const QFont &font) {
            QApplication::setFont(font);
            for (const char *kind : {"QLabel", "QPushButton", "QGroupBox", "QLineEdit"})
                QApplication::setFont(font, kind);
        };
        const std::function<QWidget *()> screens[] = {
            [this] {
                shell->start();
                settle();
                return shell->form1().window();
            },
            [this] { return walkToCalibration(*shell).window(); },
            [this] { return walkToParameters(*shell).window(); },
            [this] { return walkToPlot(*shell).window(); },
        };
        for (double points : {10.0, 12.0, 14.0}) {
            QFont desktop(QStringLiteral("DejaVu Sans"));
            desktop.setPointSizeF(points);
            for (const auto &open : screens) {
                QApplication::setFont(desktop);
                makeShell();
                QWidget *window = open();
                QVERIFY(window != nullptr && window->isVisible());
                QString cut = cutCaptions(window).join(QStringLiteral("; "));
                QVERIFY2(cut.isEmpty(), qPrintable(cut));
                desktop.setPointSizeF(points + 2);
                setDesktopFont(desktop);
                settle();
                cut = cutCaptions(window).join(QStringLiteral("; "));
                QVERIFY2(cut.isEmpty(), qPrintable(cut));
                desktop.setPointSizeF(points);
            }
        }
        QApplication::setFont(original);
    }

    // A screen is a window with its title to a reader; its note is reached by Tab after its
    // controls, as a picture with its text.
    void screensAreWindowsWithTheirNotes() {
        walkToParameters(*shell);
        for (Screen *screen : std::initializer_list<Screen *>{&shell->form1(), &shell->form3()}) {
            QAccessibleInterface *w = QAccessible::queryAccessibleInterface(screen->window());
            QCOMPARE(w->role(), QAccessible::Window);
            QCOMPARE(w->text(QAccessible::Name), screen->name());
            QWidget *note = screen->window()->findChild<QWidget *>("OLE1");
            QCOMPARE(QAccessible::queryAccessibleInterface(note)->role(), QAccessible::Graphic);
            screen->window()->activateWindow();
            settle();
            QVERIFY2(tabChain(12).contains(note), qPrintable(screen->name()));
        }
    }

    // The notes are pictures; a screen reader reads their text from the description.
    void notesHaveTheirText() {
        walkToParameters(*shell);
        const QString welcome = accessible(shell->form1().window()->findChild<QWidget *>("OLE1"),
                                           QAccessible::Description);
        QVERIFY(welcome.contains(QStringLiteral("tan β = (m / q) · tan α")));
        QVERIFY(welcome.contains(QStringLiteral("x = q · cos α, y = m · sin α")));
        const QString alfa0 = accessible(shell->form3().ui()->OLE1, QAccessible::Description);
        QVERIFY(alfa0.contains(QStringLiteral("ALFA0 < 20")));
    }

    // Qt's own texts in Italian, here under the C locale of the test run.
    void fieldMenuInItalian() {
        QVERIFY(loadQtItalian());
        Form3 &form3 = walkToParameters(*shell);
        std::unique_ptr<QMenu> menu(form3.ui()->Text1->createStandardContextMenu());
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text().remove(QLatin1Char('&'));
        for (const char *expected :
             {"Annulla", "Rifai", "Taglia", "Copia", "Incolla", "Seleziona tutto"})
            QVERIFY2(texts.join(' ').contains(QLatin1String(expected)),
                     qPrintable(texts.join(',')));
    }
};

QTEST_MAIN(AccessTest)
#include "test_access.moc"
