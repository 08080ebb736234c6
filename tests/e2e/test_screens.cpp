// SPDX-License-Identifier: GPL-3.0-or-later
// The screens on the real X platform, in a private X server with a window manager (run by
// xserver.sh): windows made, shown, raised, minimized, restored and maximized through the window
// manager, and what shows on screen read back from the server. Waits are on conditions, never on
// time.
#include "screens/messagebox.h"
#include "surface/palette.h"
#include "surface/surfacewidget.h"
#include "walk.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int kTimeout = 10000;

// What the server shows of a window now.
QImage onScreen(QWidget *w) {
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window manager asked as a user's tools ask it.
void wm(const QString &tool, const QStringList &arguments) {
    QProcess p;
    p.start(tool, arguments);
    QVERIFY2(p.waitForFinished(kTimeout) && p.exitCode() == 0, qPrintable(tool));
}
QString id(QWidget *w) {
    return QString::number(w->winId());
}

bool isActive(QWidget *w) {
    return w != nullptr && QGuiApplication::focusWindow() == w->windowHandle();
}

// The window is in front: the server shows over it what Qt painted there.
bool inFront(QWidget *w) {
    const QRect r = w->rect() & QRect(0, 0, 500, 400);
    return onScreen(w).copy(r) == w->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class ScreensTest : public QObject {
    Q_OBJECT

    QtMessageBox messages;
    std::unique_ptr<Shell> shell;
    int quits = 0;
    int figure = 0; // red pixels of the whole calibration figure of 0.51

    Form2Window *f2() { return shell->form2().ui(); }

    // The window has the focus and its activation, if it brought one, has run: a user's next
    // click comes after it.
    bool settledOn(QWidget *w) { return isActive(w) && !shell->activationPending(); }

    // The figure of the ratio 0.51 stands whole on screen: as many red pixels as the picture
    // holds (none of an earlier figure), and the horizontal axis across.
    bool wholeFigure() {
        const QImage shown = onScreen(f2());
        const QImage drawn = f2()->surface->image();
        const int red = countColour(shown, paletteColour(4));
        if (red != figure || countColour(drawn, paletteColour(4)) != figure)
            return false;
        const QImage axis = shown.copy(0, drawn.height() / 2, shown.width(), 1);
        return countColour(axis, qRgb(0, 0, 0)) >= shown.width() - 4;
    }

    // Closes the message box that the next step opens, with Enter, after checking its title.
    void answerMessage(QString *text) {
        QTimer::singleShot(0, this, [text] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, kTimeout);
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            QCOMPARE(box->windowTitle(), QStringLiteral("Curva di transizione"));
            *text = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb"));
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        shell = std::make_unique<Shell>(messages, [this] { ++quits; });
    }
    void cleanupTestCase() { shell.reset(); }

    void form1ComesUpAlone() {
        shell->start();
        QWidget *f1 = shell->form1().window();
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(f1), kTimeout);
        QCOMPARE(f1->size(), QSize(778, 571));
        QVERIFY(!f1->isMaximized());
        QVERIFY(shell->form2().window() == nullptr);
    }

    void avantiOpensForm2Maximized() {
        QTest::mouseClick(shell->form1().window()->findChild<QPushButton *>("Command1"),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(f2()), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(f2()->isMaximized() && f2()->width() > 1200, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(countColour(f2()->surface->image(), paletteColour(4)) > 1000,
                                 kTimeout);
        figure = countColour(f2()->surface->image(), paletteColour(4));
        QTRY_VERIFY_WITH_TIMEOUT(wholeFigure(), kTimeout);
    }

    // Form1 brought over Form2 and "AVANTI" pressed again: the whole figure each time.
    void form1OverForm2AndAvantiAgain() {
        QWidget *f1 = shell->form1().window();
        for (int k = 0; k < 5; ++k) {
            wm("xdotool", {"windowactivate", "--sync", id(f1)});
            QTRY_VERIFY_WITH_TIMEOUT(settledOn(f1), kTimeout);
            QTest::mouseClick(f1->findChild<QPushButton *>("Command1"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(settledOn(f2()), kTimeout);
            QTRY_VERIFY2_WITH_TIMEOUT(wholeFigure(), qPrintable(QString::number(k)), kTimeout);
        }
    }

    // Form2 minimized with a taller figure drawn, and restored: the figure of 0.51 alone.
    void form2RestoredFromMinimized() {
        for (int k = 0; k < 5; ++k) {
            f2()->HScroll1->setValue(f2()->HScroll1->value() + 1);
            wm("xdotool", {"windowminimize", "--sync", id(f2())});
            QTRY_VERIFY_WITH_TIMEOUT(!f2()->windowHandle()->isExposed(), kTimeout);
            wm("xdotool", {"windowactivate", "--sync", id(f2())});
            QTRY_VERIFY_WITH_TIMEOUT(settledOn(f2()), kTimeout);
            QTRY_VERIFY2_WITH_TIMEOUT(wholeFigure(), qPrintable(QString::number(k)), kTimeout);
        }
        f2()->HScroll1->setValue(1);
    }

    void okRefusedAtTheStartRatio() {
        wm("xdotool", {"windowactivate", "--sync", id(shell->form1().window())});
        QTest::mouseClick(shell->form1().window()->findChild<QPushButton *>("Command1"),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(f2()), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(shell->form2().Incr, 0.51, kTimeout);
        QString text;
        answerMessage(&text);
        QTest::mouseClick(f2()->Command1, Qt::LeftButton);
        QCOMPARE(text, QStringLiteral("Impostare la risoluzione SCHERMO"));
        QVERIFY(shell->form3().window() == nullptr);
    }

    // Form3 minimized, so that Form2 becomes active: the figure of 0.51 alone each time.
    void form3MinimizedOverForm2() {
        f2()->HScroll1->setValue(2);
        QTest::mouseClick(f2()->Command1, Qt::LeftButton);
        QWidget *f3 = shell->form3().window();
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(f3), kTimeout);
        for (int k = 0; k < 5; ++k) {
            wm("xdotool", {"windowminimize", "--sync", id(f3)});
            QTRY_VERIFY_WITH_TIMEOUT(settledOn(f2()), kTimeout);
            QTRY_VERIFY2_WITH_TIMEOUT(wholeFigure(), qPrintable(QString::number(k)), kTimeout);
            wm("xdotool", {"windowactivate", "--sync", id(f3)});
            QTRY_VERIFY_WITH_TIMEOUT(settledOn(f3), kTimeout);
        }
        // Form2 set the ratio back to 0.51 each time it came back: once more 0.55.
        wm("xdotool", {"windowactivate", "--sync", id(f2())});
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(f2()), kTimeout);
        f2()->HScroll1->setValue(1);
        f2()->HScroll1->setValue(2);
        QCOMPARE(shell->form2().Incr, 0.55);
        QTest::mouseClick(f2()->Command1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(f3), kTimeout);
    }

    void wordInAFieldIsRefused() {
        Form3Window *w = shell->form3().ui();
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(w) && inFront(w), kTimeout);
        w->Text3->setText(QStringLiteral("dieci"));
        QString text;
        answerMessage(&text);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        QCOMPARE(text, QStringLiteral("Asse Magg. di B non è un numero"));
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(w).pixel(w->Text3->mapTo(w, QPoint(12, 8))),
                                  qRgb(255, 0, 0), kTimeout);
        w->Text3->setText(QStringLiteral("10"));
    }

    // The default plot, with curve points where the plot's arithmetic puts them: A's point at
    // angle i, B's at 145 + 125/90 i around O' = (30, 20), blended by sin(i + 1) degrees; 150
    // units across and 82.5 down, O at (85, 41.25).
    void plotShowsTheCurveWhereItBelongs() {
        QTest::mouseClick(shell->form3().ui()->Command2, Qt::LeftButton);
        Form4Window *w = shell->form4().ui();
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(w) && w->isMaximized(), kTimeout);
        const QSize size = w->surface->size();
        auto curveWhereItBelongs = [&] {
            const QImage shown = onScreen(w);
            const double p1 = static_cast<float>(3.1415927f / 180.0f);
            for (int i : {0, 1, 30, 60, 89, 90}) {
                const double t = 145 + 125.0 / 90 * i, k = std::sin(p1 * (i + 1));
                const double xa = 20 * std::cos(p1 * i), ya = 10 * std::sin(p1 * i);
                const double xb = 30 + 10 * std::cos(p1 * t), yb = 20 + 5 * std::sin(p1 * t);
                const double x = (xb - xa) * k + xa, y = (yb - ya) * k + ya;
                const QPoint at(int((85 + x) * size.width() / 150),
                                int((41.25 - y) * size.height() / 82.5));
                if ((shown.pixel(at) & 0xffffff) != (paletteColour(2) & 0xffffff))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(inFront(w) && curveWhereItBelongs(),
                                  qPrintable(QString("ratio %1").arg(shell->form2().Incr)),
                                  kTimeout);
    }

    // Restored to its designed size and maximized again, the plot is whole each time.
    void plotSurvivesRestoreAndMaximize() {
        Form4Window *w = shell->form4().ui();
        const QImage before = onScreen(w);
        const int green = countColour(before, paletteColour(2));
        for (int k = 0; k < 5; ++k) {
            wm("wmctrl", {"-i", "-r", id(w), "-b", "remove,maximized_vert,maximized_horz"});
            QTRY_VERIFY_WITH_TIMEOUT(!w->isMaximized() && w->width() < before.width(), kTimeout);
            wm("wmctrl", {"-i", "-r", id(w), "-b", "add,maximized_vert,maximized_horz"});
            QTRY_VERIFY_WITH_TIMEOUT(w->isMaximized() && w->width() == before.width(), kTimeout);
            QTRY_COMPARE_WITH_TIMEOUT(countColour(onScreen(w), paletteColour(2)), green, kTimeout);
        }
    }

    // Ctrl+S, a path typed into Qt's file dialog, Enter: the file holds the plot as on screen.
    void saveThroughTheFileDialog() {
        Form4Window *w = shell->form4().ui();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("figura.png"));
        QTimer::singleShot(0, this, [path] {
            QTRY_VERIFY_WITH_TIMEOUT(
                qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) != nullptr,
                kTimeout);
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Salva immagine"));
            auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
            QVERIFY(name != nullptr);
            // Set whole rather than typed key by key, so that no completion list takes the Enter.
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, kTimeout);
        const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(saved.size(), w->surface->size());
        // Right of the controls the screen shows the picture alone, once the dialog is gone.
        const QRect free(600, 0, saved.width() - 600, saved.height());
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(w).copy(free) == saved.copy(free), kTimeout);
    }

    void levelLinesAndRiprendi() {
        Form4Window *w = shell->form4().ui();
        QTest::mouseClick(w->Command4, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(countColour(onScreen(w), paletteColour(3)) > 100, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(countColour(onScreen(w), paletteColour(4)) > 100, kTimeout);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        Form3Window *f3 = shell->form3().ui();
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(f3), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(
            onScreen(f3).pixel(f3->Text3->mapTo(f3, QPoint(f3->Text3->width() - 5, 8))),
            qRgb(255, 255, 255), kTimeout);
    }

    void esciEnds() {
        QTest::mouseClick(shell->form3().ui()->Command1, Qt::LeftButton);
        QCOMPARE(quits, 1);
        for (Screen *s : std::initializer_list<Screen *>{&shell->form1(), &shell->form2(),
                                                         &shell->form3(), &shell->form4()})
            QTRY_VERIFY_WITH_TIMEOUT(s->window() == nullptr, kTimeout);
    }
};

QTEST_MAIN(ScreensTest)
#include "test_screens.moc"
