// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platformchoice.h"
#include "app/shell.h"
#include "platform/waylandprobe.h"
#include "screens/appname.h"
#include "screens/fieldreader.h"
#include "screens/form1.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "screens/form4.h"
#include "screens/messagebox.h"
#include "support.h"
#include "walk.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

class ShellTest : public QObject, public ShellFixture {
    Q_OBJECT

    int quits = 0;

    void walkToPlot() { ::walkToPlot(*shell); }

    void activate(Screen &screen) {
        screen.window()->activateWindow();
        settle();
    }

private slots:
    // Natively on a Wayland desktop only where Qt (6.5 and later), the program (built with its
    // own activation) and the compositor (the activation protocol) bring a screen forward;
    // through XWayland where any cannot. A platform the user chose, and desktops without one of
    // the two, are left to Qt, and the compositor is asked only where the choice depends on it.
    void platformChoice_data() {
        QTest::addColumn<QByteArray>("qpa");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<bool>("asked");
        const QByteArray wl("wayland-0"), x(":0"), none, xcb("xcb"), native("wayland;xcb");
        QTest::newRow("Qt 6.4, activation offered")
            << none << wl << x << 6 << 4 << false << true << xcb << false;
        QTest::newRow("Qt 6.5, activation offered")
            << none << wl << x << 6 << 5 << true << true << native << true;
        QTest::newRow("Qt 6.8, activation offered")
            << none << wl << x << 6 << 8 << true << true << native << true;
        QTest::newRow("Qt 7.0, activation offered")
            << none << wl << x << 7 << 0 << true << true << native << true;
        QTest::newRow("Qt 6.8, no activation")
            << none << wl << x << 6 << 8 << true << false << xcb << true;
        QTest::newRow("built on Qt 6.4, run on 6.8")
            << none << wl << x << 6 << 8 << false << true << xcb << false;
        QTest::newRow("user chose wayland on Qt 6.4")
            << QByteArray("wayland") << wl << x << 6 << 4 << false << false << none << false;
        QTest::newRow("user chose xcb on Qt 6.8")
            << xcb << wl << x << 6 << 8 << true << true << none << false;
        QTest::newRow("X11 desktop")
            << none << none << x << 6 << 8 << true << true << none << false;
        QTest::newRow("Wayland without XWayland, Qt 6.4")
            << none << wl << none << 6 << 4 << false << false << none << false;
        QTest::newRow("Wayland without XWayland, Qt 6.8")
            << none << wl << none << 6 << 8 << true << true << none << false;
        QTest::newRow("no display at all")
            << none << none << none << 6 << 8 << true << true << none << false;
    }
    void platformChoice() {
        QFETCH(QByteArray, qpa);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, display);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(bool, own);
        QFETCH(bool, offered);
        QFETCH(QByteArray, chosen);
        QFETCH(bool, asked);
        int asks = 0;
        const PlatformFacts facts{qpa, wayland, display, major, minor, own, [&] {
                                      ++asks;
                                      return offered;
                                  }};
        QCOMPARE(chosenPlatform(facts), chosen);
        QCOMPARE(asks, asked ? 1 : 0);
    }
    // No compositor answers: nothing is offered, and nothing is left waiting.
    void probeOfAbsentCompositor() {
        QVERIFY(!waylandOffers("curva-no-such-compositor", "xdg_activation_v1"));
        QVERIFY(!waylandOffers(QByteArray(), "xdg_activation_v1"));
    }

    void init() {
        quits = 0;
        makeShell([this] { ++quits; });
    }
    void cleanup() { dropShell(); }

    void startsOnTheWelcomeScreenOnly() {
        shell->start();
        settle();
        QWidget *w = shell->form1().window();
        QVERIFY(w != nullptr);
        QCOMPARE(w->windowTitle(), QStringLiteral("Form1"));
        QVERIFY(!w->isMaximized());
        QCOMPARE(w->size(), QSize(778, 571));
        QCOMPARE(QApplication::topLevelWidgets().size(), 1);
        auto *avanti = w->findChild<QPushButton *>("Command1");
        QCOMPARE(avanti->text(), QStringLiteral("AVANTI"));
        QCOMPARE(avanti->geometry(), QRect(240, 376, 193, 57));
        QVERIFY(!avanti->isDefault());
        QWidget *note = w->findChild<QWidget *>("OLE1");
        QCOMPARE(note->geometry(), QRect(38, 14, 633, 409));
        // The button stands in front of the note's lower edge.
        QCOMPARE(w->childAt(avanti->geometry().center()), avanti);
    }

    void buttonsWalkThroughTheScreens() {
        walkToPlot();
        QVERIFY(messages->texts.isEmpty());
        for (Screen *s :
             std::initializer_list<Screen *>{&shell->form2(), &shell->form3(), &shell->form4()}) {
            QVERIFY(s->window() != nullptr);
            QCOMPARE(s->window()->windowTitle(), s->name());
            QVERIFY(s->window()->isMaximized());
        }
        QCOMPARE(shell->lastActiveScreen(), &shell->form4());
        // Every screen that showed another stays open behind it.
        QVERIFY(shell->form1().window()->isVisible());
        QVERIFY(shell->form3().window()->isVisible());
    }

    // Form2's activation sets Incr back to 0.51; Form4's advances Miocolor with its curve.
    void activationRunsWhenComingFromAnotherScreen() {
        walkToPlot();
        QCOMPARE(shell->lesson().Miocolor, qint16(1));

        QTest::mouseClick(shell->form4().ui()->Command1, Qt::LeftButton); // RIPRENDI
        settle();
        QCOMPARE(shell->lastActiveScreen(), &shell->form3());
        QCOMPARE(fieldColour(*shell->form3().ui()->Text1), kFieldNormal);

        activate(shell->form4()); // clicking the plot window
        QCOMPARE(shell->lesson().Miocolor, qint16(2));

        shell->lesson().Incr = 0.9;
        activate(shell->form1()); // Form1 has no handler
        activate(shell->form2());
        QCOMPARE(shell->lesson().Incr, 0.51);
        QCOMPARE(shell->form2().ui()->HScroll1->value(), 2); // the bar stays where it was
    }

    void noActivationFromOtherApplicationsOrMessageBoxes() {
        walkToPlot();
        const qint16 before = shell->lesson().Miocolor;

        // Another application takes the focus, then the user comes back to the same window.
        QWindow other;
        other.show();
        other.requestActivate();
        settle();
        QCOMPARE(QGuiApplication::focusWindow(), &other);
        activate(shell->form4());
        QCOMPARE(shell->lesson().Miocolor, before);

        // A message box opens over the plot and closes again.
        auto *box = new QWidget(nullptr, Qt::Dialog);
        box->show();
        box->activateWindow();
        settle();
        QCOMPARE(QGuiApplication::focusWindow(), box->windowHandle());
        delete box;
        activate(shell->form4());
        QCOMPARE(shell->lesson().Miocolor, before);

        // The screen that already is active: nothing either.
        shell->showScreen(ScreenId::Form4);
        settle();
        QCOMPARE(shell->lesson().Miocolor, before);
    }

    // As a message box goes, and for a while after, the window manager may hand the focus to
    // another screen (or to none): the screen it was shown over becomes active again, and neither
    // runs an activation for it. A switch the user makes afterwards runs one as ever.
    void aScreenTheWindowManagerPicksAfterAMessageIsNoActivation() {
        walkToPlot();
        QTest::mouseClick(shell->form4().ui()->Command1, Qt::LeftButton); // RIPRENDI
        settle();
        activate(shell->form4());
        const qint16 before = shell->lesson().Miocolor;
        Form3Window *f3 = shell->form3().ui();
        setFieldColour(*f3->Text1, kFieldRejected);
        messages->onShow = [&](const QString &) {
            f3->activateWindow(); // the window manager's choice as the box goes
            settle();
        };
        shell->message(QStringLiteral("messaggio"));
        messages->onShow = nullptr;
        settle();
        QVERIFY(isActive(shell->form4().ui()));
        QCOMPARE(shell->lastActiveScreen(), &shell->form4());
        QCOMPARE(shell->lesson().Miocolor, before);
        QCOMPARE(fieldColour(*f3->Text1), kFieldRejected); // Form3's activation did not run

        // The window manager's choice and the program's request crossing: the focus goes on to
        // Form3 and back after Form4 was active again. Still no switch of the user's.
        f3->activateWindow();
        settle();
        shell->form4().ui()->activateWindow();
        settle();
        QVERIFY(isActive(shell->form4().ui()));
        QCOMPARE(shell->lastActiveScreen(), &shell->form4());
        QCOMPARE(shell->lesson().Miocolor, before);
        QCOMPARE(fieldColour(*f3->Text1), kFieldRejected);

        QTest::mouseClick(f3, Qt::LeftButton); // the user's own switch
        activate(shell->form3());
        QCOMPARE(fieldColour(*f3->Text1), kFieldNormal);
    }

    void secondAvantiBringsBackTheSameCalibrationScreen() {
        shell->start();
        settle();
        auto *avanti = shell->form1().window()->findChild<QPushButton *>("Command1");
        QTest::mouseClick(avanti, Qt::LeftButton);
        settle();
        QWidget *first = shell->form2().window();
        shell->lesson().Incr = 0.75;
        activate(shell->form1());
        QTest::mouseClick(avanti, Qt::LeftButton);
        settle();
        QCOMPARE(shell->form2().window(), first);
        QCOMPARE(shell->lesson().Incr, 0.51);
        int calibrationWindows = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            calibrationWindows += w->windowTitle() == QStringLiteral("Form2");
        QCOMPARE(calibrationWindows, 1);
    }

    void closedWindowComesBackInItsDesignedStateWithItsVariables() {
        walkToPlot();
        Form3 &form3 = shell->form3();
        form3.ui()->Text1->setText(QStringLiteral("33"));
        QPointer<QWidget> plot = shell->form4().window();

        // Closing the plot window makes Form3 active (the window manager hands it the focus),
        // which runs its activation.
        setFieldColour(*form3.ui()->Text2, kFieldRejected);
        plot->close();
        settle();
        activate(form3);
        QVERIFY(plot.isNull());
        QVERIFY(shell->form4().window() == nullptr);
        QCOMPARE(fieldColour(*form3.ui()->Text2), kFieldNormal);

        // Form3's window closed too: variables stay readable, a new window has default texts.
        form3.window()->close();
        settle();
        QCOMPARE(shell->lesson().VALa.value(), 20.0);
        QCOMPARE(shell->lesson().Incr, 0.55);
        shell->showScreen(ScreenId::Form3);
        settle();
        QCOMPARE(form3.ui()->Text1->text(), QStringLiteral("20"));
        QVERIFY(form3.window()->isMaximized());
        QCOMPARE(shell->lesson().VALa.value(), 20.0);
    }

    void esciEndsWithAllWindowsOpenAndNothingRunsOnTheWay() {
        walkToPlot();
        const qint16 colour = shell->lesson().Miocolor;
        shell->lesson().Incr = 0.77;
        QTest::mouseClick(shell->form4().ui()->Command3, Qt::LeftButton);
        settle();
        QCOMPARE(quits, 1);
        QVERIFY(shell->ending());
        QCOMPARE(shell->lesson().Miocolor, colour);
        QCOMPARE(shell->lesson().Incr, 0.77);
        for (Screen *s : std::initializer_list<Screen *>{&shell->form1(), &shell->form2(),
                                                         &shell->form3(), &shell->form4()})
            QVERIFY(s->window() == nullptr || !s->window()->isVisible());
    }

    void esciOnEachScreenEnds() {
        walkToPlot();
        QTest::mouseClick(shell->form2().ui()->Command3, Qt::LeftButton);
        QCOMPARE(quits, 1);
        init();
        walkToPlot();
        QTest::mouseClick(shell->form3().ui()->Command1, Qt::LeftButton);
        QCOMPARE(quits, 1);
    }

    // The program's event loop ends once its last window has gone, and not before.
    void lastWindowClosingEndsTheProgram() {
        shell->start();
        settle();
        QTest::mouseClick(shell->form1().window()->findChild<QPushButton *>("Command1"),
                          Qt::LeftButton);
        settle();
        bool form2StillOpen = false;
        // Timers of this test only: none is left to fire in a later one, on its locals.
        QTimer first, second, bound;
        for (QTimer *t : {&first, &second, &bound})
            t->setSingleShot(true);
        connect(&first, &QTimer::timeout, this, [&] {
            shell->form1().window()->close();
            second.start(50);
        });
        connect(&second, &QTimer::timeout, this, [&] {
            form2StillOpen = shell->form2().window() != nullptr;
            if (form2StillOpen)
                shell->form2().window()->close();
        });
        connect(&bound, &QTimer::timeout, this, [] { QCoreApplication::exit(2); });
        first.start(0);
        bound.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(form2StillOpen);
        QCOMPARE(quits, 0);
    }

    void messagesGoThroughTheMessageBox() {
        shell->start();
        settle();
        QTest::mouseClick(shell->form1().window()->findChild<QPushButton *>("Command1"),
                          Qt::LeftButton);
        settle();
        QTest::mouseClick(shell->form2().ui()->Command1, Qt::LeftButton);
        settle();
        QCOMPARE(messages->texts, QStringList{QStringLiteral("Impostare la risoluzione SCHERMO")});
        QVERIFY(shell->form3().window() == nullptr);
    }

    void resizingMovesNothing() {
        shell->start();
        settle();
        QWidget *w = shell->form1().window();
        auto *avanti = w->findChild<QPushButton *>("Command1");
        const QRect place = avanti->geometry();
        w->resize(400, 300);
        settle();
        QCOMPARE(avanti->geometry(), place);
        w->resize(1200, 900);
        settle();
        QCOMPARE(avanti->geometry(), place);
    }

    // The real box: title, text, a single plain OK and no icon; Enter closes it and the call
    // returns only then. Everything is read while the box is open: its widgets go with it.
    void realMessageBox() {
        bool seen = false;
        QString title, text;
        bool modal = false;
        int width = 0;
        bool plain = false;
        QStringList buttonTexts;
        bool okPlain = false;
        QObject scope; // the timer goes with the test
        QTimer::singleShot(0, &scope, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            seen = true;
            title = box->windowTitle();
            text = box->text();
            modal =
                box->windowModality() == Qt::ApplicationModal && box->icon() == QMessageBox::NoIcon;
            const QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
            for (const QPushButton *b : buttons)
                buttonTexts << b->text();
            okPlain = buttons.size() == 1 && buttons[0]->icon().isNull() &&
                      box->defaultButton() == buttons[0] && box->escapeButton() == buttons[0];
            width = box->width();
            plain = !(box->windowFlags() &
                      (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) &&
                    (box->windowFlags() & Qt::WindowCloseButtonHint);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QtMessageBox().show(QStringLiteral("Impostare la risoluzione SCHERMO"));
        QVERIFY(seen);
        QCOMPARE(title, kApplicationName);
        QCOMPARE(text, QStringLiteral("Impostare la risoluzione SCHERMO"));
        QVERIFY(modal);
        QCOMPARE(buttonTexts, QStringList{QStringLiteral("OK")});
        QVERIFY(okPlain); // no icon; Enter and Esc both press it
        QVERIFY2(width >= 300, qPrintable(QString::number(width))); // the title shows whole
        QVERIFY(plain); // no minimize or maximize button
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

QTEST_MAIN(ShellTest)
#include "test_shell.moc"
