// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"
#include "walk.h"

#include <QAccessible>
#include <QMenu>
#include <QScrollBar>
#include <QSet>

// The keyboard and a screen reader's view of the screens, and Qt's own texts in Italian.
class AccessTest : public QObject, ShellFixture {
    Q_OBJECT

    static QString accessible(QWidget *w, QAccessible::Text kind) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
        return i != nullptr ? i->text(kind) : QString();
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
        QCOMPARE(form2.Incr, 0.55);
        QCOMPARE(form2.ui()->Text1->text(), QStringLiteral("0,55"));
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Left);
        QCOMPARE(bar->value(), 2);
        QCOMPARE(form2.Incr, 0.55);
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
