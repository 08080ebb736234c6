// SPDX-License-Identifier: GPL-3.0-or-later
// The screens on the real X platform, in a private X server with a window manager (run by
// xserver.sh under openbox, or by desktop.sh under any desktop it names): windows made, shown,
// raised, minimized, restored and maximized through the window manager, and what shows on screen
// read back from the server. What a window manager may decide for itself (sizes, placement,
// where the focus goes when a window is minimized) is asked of it rather than assumed. Waits are
// on conditions, never on time.
#include "platform/platform.h"
#include "screens/messagebox.h"
#include "surface/palette.h"
#include "surface/surfacewidget.h"
#include "walk.h"

#include <QColorSpace>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int kTimeout = 10000;

// Whether what shows is read through a Wayland compositor (see onScreen).
bool throughCompositor() {
    const QByteArray input = qgetenv("INPUT_DISPLAY");
    return !input.isEmpty() && input != qgetenv("DISPLAY");
}

// The largest difference of a channel, and how many pixels differ, at the last comparison of two
// pictures: what a failed wait reports.
QString pictureDifference;
bool samePicture(const QImage &a, const QImage &b) {
    if (a.size() != b.size()) {
        pictureDifference = QStringLiteral("sizes differ");
        return false;
    }
    int largest = 0, beyond = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            beyond += (p & 0xffffff) == (q & 0xffffff) ? 0 : 1;
        }
    }
    pictureDifference =
        QStringLiteral("largest difference %1, %2 pixels differ").arg(largest).arg(beyond);
    return beyond == 0;
}

// What shows of a window now: on X11 read back from the server; on a Wayland desktop, where
// XWayland keeps no picture of the screen, from the compositor's own window on the Xvfb beneath
// it (INPUT_DISPLAY), whose coordinates are the desktop's.
QImage onScreen(QWidget *w) {
    const QByteArray input = qgetenv("INPUT_DISPLAY");
    if (!throughCompositor())
        return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    QProcess p;
    p.start(QStringLiteral("import"),
            {QStringLiteral("-display"), QString::fromLocal8Bit(input), QStringLiteral("-window"),
             QStringLiteral("root"), QStringLiteral("-crop"),
             QStringLiteral("%1x%2+%3+%4").arg(w->width()).arg(w->height()).arg(at.x()).arg(at.y()),
             QStringLiteral("+repage"), QStringLiteral("png:-")});
    if (!p.waitForFinished(kTimeout))
        return {};
    // The PNG names its colours sRGB, where Qt's own pictures name no colour space; a picture
    // that names one never compares equal to one that does not, whatever its pixels.
    QImage shown = QImage::fromData(p.readAllStandardOutput(), "PNG");
    shown.setColorSpace(QColorSpace());
    return shown.convertToFormat(QImage::Format_RGB32);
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

// The desktop the test runs on, as desktop.sh names it; xserver.sh runs openbox.
QByteArray desktop() {
    const QByteArray name = qgetenv("DESKTOP_NAME");
    return name.isEmpty() ? QByteArrayLiteral("openbox") : name;
}
// Tiling window managers give each window the size of its tile, whatever it asks for.
bool tiles() {
    return desktop() == "i3" || desktop() == "sway";
}

// Whether the window manager says on the root window that it keeps the hint or state named.
bool wmSupports(const QByteArray &name) {
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTED")});
    if (!p.waitForFinished(kTimeout))
        return false;
    const QByteArray out = p.readAllStandardOutput();
    return out.contains(name + ',') || out.contains(name + '\n');
}

// The window, frame and all, covers nearly the whole space its screen offers.
bool fillsScreen(QWidget *w) {
    const QSize available = w->screen()->availableGeometry().size();
    const QSize frame = w->frameGeometry().size();
    return frame.width() * 10 >= available.width() * 9 &&
           frame.height() * 10 >= available.height() * 9;
}

// The window made active as the user would: through the window manager, or where it keeps no
// active window (twm), raised and given the focus as its click-to-focus would.
void activate(QWidget *w) {
    if (wmSupports("_NET_ACTIVE_WINDOW")) {
        wm("xdotool", {"windowactivate", "--sync", id(w)});
    } else {
        wm("xdotool", {"windowraise", id(w)});
        wm("xdotool", {"windowfocus", "--sync", id(w)});
    }
}

// The window manager has the window minimized, as it says on the window (ICCCM's WM_STATE).
bool minimized(QWidget *w) {
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id(w), QStringLiteral("WM_STATE")});
    return p.waitForFinished(kTimeout) && p.readAllStandardOutput().contains("Iconic");
}

// What the window manager says of the window and of the desktop: the window's states and the
// last user time it was given, the active window and the stacking order, for a failed wait.
QString wmSays(QWidget *w) {
    auto prop = [](const QStringList &arguments) {
        QProcess p;
        p.start(QStringLiteral("xprop"), arguments);
        p.waitForFinished(kTimeout);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).simplified();
    };
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id(w)});
    info.waitForFinished(kTimeout);
    QString depth;
    for (const QByteArray &line : info.readAllStandardOutput().split('\n')) {
        if (line.contains("Depth:"))
            depth = QString::fromLocal8Bit(line.trimmed());
    }
    return depth + QStringLiteral("; ") +
           prop({QStringLiteral("-id"), id(w), QStringLiteral("_NET_WM_STATE"),
                 QStringLiteral("_NET_WM_WINDOW_OPACITY"), QStringLiteral("_NET_WM_USER_TIME"),
                 QStringLiteral("WM_STATE")}) +
           QStringLiteral("; root ") +
           prop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW"),
                 QStringLiteral("_NET_CLIENT_LIST_STACKING")});
}

bool isActive(QWidget *w) {
    return w != nullptr && QGuiApplication::focusWindow() == w->windowHandle();
}

// The window is in front: the server shows over it what Qt painted there.
bool inFront(QWidget *w) {
    const QRect r = w->rect() & QRect(0, 0, 500, 400);
    return samePicture(onScreen(w).copy(r),
                       w->grab(r).toImage().convertToFormat(QImage::Format_RGB32));
}

// The pointer and the button as the user works them, on the screen the user looks at
// (INPUT_DISPLAY, whose coordinates are the desktop's): what xdotool does there reaches the
// program through the window manager and the X server as a user's hand does.
bool input(const QStringList &arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString display = env.value(QStringLiteral("INPUT_DISPLAY"));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), arguments);
    return p.waitForFinished(kTimeout) && p.exitCode() == 0;
}

// The pointer brought over the widget's middle as the user brings it, moved on by a pixel until
// the program has it over the widget (as a hand moves until the button lights up). The moves
// made are counted; false if the program never had the pointer over the widget.
bool pointerBroughtOver(QWidget *w, int &moves) {
    const QPoint at = w->mapToGlobal(w->rect().center());
    QDeadlineTimer deadline(kTimeout);
    while (!deadline.hasExpired()) {
        const QPoint to = at + QPoint(0, moves++ % 2);
        if (!input({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())}))
            return false;
        QTest::qWait(20);
        if (w->underMouse())
            return true;
    }
    return false;
}

// Counts the mouse presses that reach a window from the window system.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWindow *window) { window->installEventFilter(this); }
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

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
    // Why a window is not settled: which window Qt has active, the gate's state and what the
    // window manager says.
    QString unsettled(QWidget *w) {
        QWindow *focus = QGuiApplication::focusWindow();
        return QStringLiteral("%1 (0x%2): Qt's active window %3, activation %4; %5")
            .arg(w->windowTitle(), QString::number(w->winId(), 16),
                 focus != nullptr ? focus->title() : QStringLiteral("none"),
                 shell->activationPending() ? QStringLiteral("pending") : QStringLiteral("idle"),
                 wmSays(w));
    }

    // The figure of the ratio 0.51 stands whole on screen: as many red pixels as the picture
    // holds, and the horizontal axis across. `alone`: none of an earlier figure, as where the
    // window system lost the picture of the window while it was hidden; otherwise (a compositing
    // manager kept it) earlier figures may stay under it, and the screen shows all the picture
    // holds. What was found instead is kept in `why`.
    QString why;
    bool wholeFigure(bool alone = true) {
        const QImage shown = onScreen(f2());
        const QImage drawn = f2()->surface->image();
        const int red = countColour(shown, paletteColour(4));
        const int inPicture = countColour(drawn, paletteColour(4));
        const QImage axis = shown.copy(0, drawn.height() / 2, shown.width(), 1);
        const int black = countColour(axis, qRgb(0, 0, 0));
        QString gaps;
        for (int x = 0; x < axis.width() && gaps.size() < 40; ++x) {
            if ((axis.pixel(x, 0) & 0xffffff) != 0)
                gaps += QString::number(x) + ' ';
        }
        why = QStringLiteral("red on screen %1, in the picture %2, of the figure %3; axis %4 of "
                             "%5, not at %6; shown %7x%8, drawn %9x%10")
                  .arg(red)
                  .arg(inPicture)
                  .arg(figure)
                  .arg(black)
                  .arg(shown.width())
                  .arg(gaps)
                  .arg(shown.width())
                  .arg(shown.height())
                  .arg(drawn.width())
                  .arg(drawn.height());
        const bool figureShown =
            alone ? red == figure && inPicture == figure : red == inPicture && inPicture >= figure;
        return figureShown && black >= shown.width() - 4;
    }
    // Form2 maximized at its full size, where the window manager maximizes windows; a tiling
    // one gives it its whole tile.
    void checkMaximized(QWidget *w) {
        if (tiles()) {
            QTRY_VERIFY_WITH_TIMEOUT(fillsScreen(w), kTimeout);
        } else if (wmSupports("_NET_WM_STATE_MAXIMIZED_VERT")) {
            QTRY_VERIFY_WITH_TIMEOUT(w->isMaximized() && fillsScreen(w), kTimeout);
        }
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

    // A dialog that nothing answers would hold the test in its own event loop until the test's
    // time runs out: one found open at two ticks of the watchdog, a wait's bound apart, is a
    // failure, named with what it says, and closed so that the test goes on.
    QTimer watchdog;
    QPointer<QWidget> openAtLastTick;
    void closeForgottenDialog() {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog != openAtLastTick) {
            openAtLastTick = dialog;
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(dialog);
        const QString says = box != nullptr ? box->text() : QString();
        QTest::qFail(qPrintable(QStringLiteral("a dialog left open: %1 \"%2\" over %3")
                                    .arg(dialog->windowTitle(), says,
                                         dialog->parentWidget() != nullptr
                                             ? dialog->parentWidget()->windowTitle()
                                             : QStringLiteral("no window"))),
                     __FILE__, __LINE__);
        openAtLastTick = nullptr;
        dialog->reject();
    }

private slots:
    void init() { watchdog.start(); }
    void cleanup() { watchdog.stop(); }
    void initTestCase() {
        watchdog.setInterval(kTimeout);
        connect(&watchdog, &QTimer::timeout, this, &ScreensTest::closeForgottenDialog);
        QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb"));
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        shell = std::make_unique<Shell>(messages, [this] { ++quits; });
    }
    void cleanupTestCase() { shell.reset(); }

    void form1ComesUpAlone() {
        shell->start();
        QWidget *f1 = shell->form1().window();
        QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f1), qPrintable(unsettled(f1)), kTimeout);
        QVERIFY(!f1->isMaximized());
        QVERIFY(shell->form2().window() == nullptr);
        if (tiles())
            QSKIP("a tiling window manager gives Form1 the size of its tile");
        QCOMPARE(f1->size(), QSize(778, 571));
    }

    void avantiOpensForm2Maximized() {
        QTest::mouseClick(shell->form1().window()->findChild<QPushButton *>("Command1"),
                          Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f2()), qPrintable(unsettled(f2())), kTimeout);
        checkMaximized(f2());
        QTRY_VERIFY_WITH_TIMEOUT(countColour(f2()->surface->image(), paletteColour(4)) > 1000,
                                 kTimeout);
        figure = countColour(f2()->surface->image(), paletteColour(4));
        QTRY_VERIFY2_WITH_TIMEOUT(wholeFigure(), qPrintable(why), kTimeout);
    }

    // Form1 brought over Form2 and "AVANTI" pressed again: the whole figure each time.
    void form1OverForm2AndAvantiAgain() {
        QWidget *f1 = shell->form1().window();
        for (int k = 0; k < 5; ++k) {
            activate(f1);
            QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f1), qPrintable(unsettled(f1)), kTimeout);
            QTest::mouseClick(f1->findChild<QPushButton *>("Command1"), Qt::LeftButton);
            QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f2()), qPrintable(unsettled(f2())), kTimeout);
            QTRY_VERIFY2_WITH_TIMEOUT(wholeFigure(), qPrintable(QString::number(k) + ": " + why),
                                      kTimeout);
        }
    }

    // Form2 minimized with a taller figure drawn, Form1 made active meanwhile (some window
    // managers give it the focus themselves, others give it to no window), and Form2 restored
    // over it: the figure of 0.51 drawn again, alone where the window system lost the picture.
    void form2RestoredFromMinimized() {
        if (desktop() == "weston")
            QSKIP("Weston cannot minimize a window");
        QWidget *f1 = shell->form1().window();
        for (int k = 0; k < 5; ++k) {
            f2()->HScroll1->setValue(f2()->HScroll1->value() + 1);
            wm("xdotool", {"windowminimize", "--sync", id(f2())});
            QTRY_VERIFY_WITH_TIMEOUT(minimized(f2()), kTimeout);
            activate(f1);
            QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f1), qPrintable(unsettled(f1)), kTimeout);
            activate(f2());
            QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f2()), qPrintable(unsettled(f2())), kTimeout);
            QTRY_VERIFY2_WITH_TIMEOUT(wholeFigure(Platform::current().exposes().losesCovered()),
                                      qPrintable(QString::number(k) + ": " + why), kTimeout);
        }
        f2()->HScroll1->setValue(1);
    }

    void okRefusedAtTheStartRatio() {
        activate(shell->form1().window());
        QTest::mouseClick(shell->form1().window()->findChild<QPushButton *>("Command1"),
                          Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f2()), qPrintable(unsettled(f2())), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(shell->form2().Incr, 0.51, kTimeout);
        QString text;
        answerMessage(&text);
        QTest::mouseClick(f2()->Command1, Qt::LeftButton);
        QCOMPARE(text, QStringLiteral("Impostare la risoluzione SCHERMO"));
        QVERIFY(shell->form3().window() == nullptr);
    }

    // Form3 minimized and Form2 made active (by the window manager, or as the user clicks it
    // where the window manager gives the focus to no window): the figure of 0.51 each time, alone
    // where the window system lost what Form3 covered.
    void form3MinimizedOverForm2() {
        f2()->HScroll1->setValue(2);
        QTest::mouseClick(f2()->Command1, Qt::LeftButton);
        QWidget *f3 = shell->form3().window();
        QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f3), qPrintable(unsettled(f3)), kTimeout);
        // Weston cannot minimize a window: there Form3 simply stays.
        for (int k = 0; k < 5 && desktop() != "weston"; ++k) {
            wm("xdotool", {"windowminimize", "--sync", id(f3)});
            QTRY_VERIFY_WITH_TIMEOUT(minimized(f3), kTimeout);
            activate(f2());
            QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f2()), qPrintable(unsettled(f2())), kTimeout);
            QTRY_VERIFY2_WITH_TIMEOUT(wholeFigure(Platform::current().exposes().losesCovered()),
                                      qPrintable(QString::number(k) + ": " + why), kTimeout);
            activate(f3);
            QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f3), qPrintable(unsettled(f3)), kTimeout);
        }
        // Form2 set the ratio back to 0.51 each time it came back: once more 0.55.
        activate(f2());
        QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f2()), qPrintable(unsettled(f2())), kTimeout);
        f2()->HScroll1->setValue(1);
        f2()->HScroll1->setValue(2);
        QCOMPARE(shell->form2().Incr, 0.55);
        QTest::mouseClick(f2()->Command1, Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f3), qPrintable(unsettled(f3)), kTimeout);
    }

    void wordInAFieldIsRefused() {
        Form3Window *w = shell->form3().ui();
        QTRY_VERIFY2_WITH_TIMEOUT(
            settledOn(w) && inFront(w),
            qPrintable(QStringLiteral("in front %1 (%2); ").arg(inFront(w)).arg(pictureDifference) +
                       unsettled(w)),
            kTimeout);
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
        QTRY_VERIFY2_WITH_TIMEOUT(settledOn(w), qPrintable(unsettled(w)), kTimeout);
        checkMaximized(w);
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
        if (tiles() || !wmSupports("_NET_WM_STATE_MAXIMIZED_VERT"))
            QSKIP("the window manager maximizes no window on request");
        Form4Window *w = shell->form4().ui();
        const QImage before = onScreen(w);
        const int green = countColour(before, paletteColour(2));
        for (int k = 0; k < 5; ++k) {
            wm("wmctrl", {"-i", "-r", id(w), "-b", "remove,maximized_vert,maximized_horz"});
            QTRY_VERIFY_WITH_TIMEOUT(!w->isMaximized(), kTimeout);
            // A window mapped maximized has no size of its own to go back to on some window
            // managers (IceWM): it is made smaller as the user would drag its border.
            if (w->width() == before.width())
                wm("xdotool", {"windowsize", "--sync", id(w), "800", "600"});
            QTRY_VERIFY_WITH_TIMEOUT(w->width() < before.width(), kTimeout);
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
        // Minimized and restored, Form4 still takes the user's clicks: "RIPRENDI" clicked.
        if (desktop() != "weston") {
            wm("xdotool", {"windowminimize", "--sync", id(w)});
            QTRY_VERIFY_WITH_TIMEOUT(minimized(w), kTimeout);
            activate(w);
            QTRY_VERIFY2_WITH_TIMEOUT(settledOn(w) && inFront(w), qPrintable(unsettled(w)),
                                      kTimeout);
        }
        const PressCounter counter(w->windowHandle());
        int moves = 0;
        if (!pointerBroughtOver(w->Command1, moves) && throughCompositor()) {
            // The pointer taken off the compositor's window and back, as the walks do.
            input({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("1010")});
            pointerBroughtOver(w->Command1, moves);
        }
        if (!w->Command1->underMouse()) {
            if (desktop() == "kwin-wayland")
                QSKIP("KWin Wayland sends no pointer motion to an X11 window restored from "
                      "minimized: the pointer never reaches Form4 (see the README)");
            QFAIL(qPrintable(QStringLiteral("the pointer not over RIPRENDI after %1 moves, %2 "
                                            "presses; ")
                                 .arg(moves)
                                 .arg(counter.presses) +
                             unsettled(w)));
        }
        QVERIFY(input({QStringLiteral("click"), QStringLiteral("1")}));
        Form3Window *f3 = shell->form3().ui();
        if (desktop() == "weston")
            QSKIP("Weston cannot raise a window that asks for it: Form3 stays behind Form4");
        QTRY_VERIFY2_WITH_TIMEOUT(
            settledOn(f3),
            qPrintable(QStringLiteral("presses that reached Form4: %1; ").arg(counter.presses) +
                       unsettled(f3)),
            kTimeout);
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
