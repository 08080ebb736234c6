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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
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
    // The compositor draws the pointer into its picture: it rests off the window while the
    // screen is read, beside its frame on the desktop, or on the strip below the desktop where
    // the frame fills it.
    const QRect desk = w->screen()->geometry(), frame = w->frameGeometry();
    QPoint rest(desk.width() / 2, desk.height() + 12);
    if (frame.left() - desk.left() > 60) // the pointer's picture reaches right of its tip
        rest = QPoint(frame.left() - 50, frame.center().y());
    else if (desk.right() - frame.right() > 20)
        rest = QPoint(frame.right() + 10, frame.center().y());
    else if (desk.bottom() - frame.bottom() > 20)
        rest = QPoint(frame.center().x(), frame.bottom() + 10);
    QProcess move;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(input));
    move.setProcessEnvironment(env);
    move.start(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(rest.x()), QString::number(rest.y())});
    move.waitForFinished(kTimeout);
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

// The size of the client area that a tiling window manager gave the window, as its tree says
// (i3-msg or swaymsg); empty where it names no such window.
QSize tileSize(QWidget *w) {
    QProcess p;
    p.start(desktop() == "sway" ? QStringLiteral("swaymsg") : QStringLiteral("i3-msg"),
            {QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!p.waitForFinished(kTimeout))
        return {};
    std::vector<QJsonObject> nodes{QJsonDocument::fromJson(p.readAllStandardOutput()).object()};
    while (!nodes.empty()) {
        const QJsonObject node = nodes.back();
        nodes.pop_back();
        if (node.value(QStringLiteral("window")).toInteger() == static_cast<qint64>(w->winId())) {
            const QJsonObject r = node.value(QStringLiteral("window_rect")).toObject();
            return QSize(r.value(QStringLiteral("width")).toInt(),
                         r.value(QStringLiteral("height")).toInt());
        }
        for (const QString &key : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")}) {
            for (const auto &child : node.value(key).toArray())
                nodes.push_back(child.toObject());
        }
    }
    return {};
}

// Weston cannot minimize a window; tiling window managers keep none minimized (i3 and sway
// leave a window asked to be minimized in its tile).
bool minimizes() {
    return desktop() != "weston" && !tiles();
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

bool minimized(QWidget *w);

// The window made active as the user would: through the window manager, or where it keeps no
// active window (twm), brought back from its icon if minimized, as a click on the icon does,
// then raised and given the focus as its click-to-focus would.
void activate(QWidget *w) {
    if (wmSupports("_NET_ACTIVE_WINDOW")) {
        wm("xdotool", {"windowactivate", "--sync", id(w)});
    } else {
        if (minimized(w))
            wm("xdotool", {"windowmap", "--sync", id(w)});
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

// The window is in front: the server shows over it what Qt painted there.
// The part of the window's client area that lies on its screen (a window manager may place a
// window partly off it).
QRect onScreenPart(QWidget *w) {
    const QRect screen = w->screen()->geometry();
    return w->rect() & QRect(w->mapFromGlobal(screen.topLeft()), screen.size());
}

bool inFront(QWidget *w) {
    const QRect r = onScreenPart(w) & QRect(0, 0, 500, 400);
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

    // The figure of the ratio 0.51 stands whole: the picture holds it with its horizontal axis
    // across, and the screen shows the picture pixel for pixel wherever it can show it, that is
    // on the part of the window that lies on the screen (a window manager may place a window
    // partly off it) and is not under one of the controls (which a tiled window's figure reaches).
    // `alone`: none of an earlier figure, as where the window system lost the picture of the
    // window while it was hidden; otherwise (a compositing manager kept it) earlier figures may
    // stay under it. What was found instead is kept in `why`.
    QString why;
    bool wholeFigure(bool alone = true) {
        const QImage shown = onScreen(f2());
        const QImage drawn = f2()->surface->image();
        const int inPicture = countColour(drawn, paletteColour(4));
        // The axis: the row of the picture with the most black, across but where the figure
        // crosses it.
        int axisRow = 0, black = -1;
        for (int y = 0; y < drawn.height(); ++y) {
            const int n = countColour(drawn.copy(0, y, drawn.width(), 1), qRgb(0, 0, 0));
            if (n > black)
                black = n, axisRow = y;
        }
        QRegion showable(onScreenPart(f2()));
        for (QWidget *control : f2()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (control != f2()->surface && control->isVisible())
                showable -= control->geometry();
        }
        int differ = 0;
        QPoint firstDiffer(-1, -1);
        if (shown.size() != drawn.size()) {
            differ = -1;
        } else {
            for (const QRect &r : showable) {
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    for (int x = r.left(); x <= r.right(); ++x) {
                        if ((shown.pixel(x, y) & 0xffffff) != (drawn.pixel(x, y) & 0xffffff) &&
                            differ++ == 0)
                            firstDiffer = QPoint(x, y);
                    }
                }
            }
        }
        why = QStringLiteral("red in the picture %1, of the figure %2; axis at row %3, %4 of %5 "
                             "black; shown %6x%7, drawn %8x%9; %10 pixels where the screen can "
                             "show the picture differ from it, the first at %11,%12 (%13 red "
                             "shown)")
                  .arg(inPicture)
                  .arg(figure)
                  .arg(axisRow)
                  .arg(black)
                  .arg(drawn.width())
                  .arg(shown.width())
                  .arg(shown.height())
                  .arg(drawn.width())
                  .arg(drawn.height())
                  .arg(differ)
                  .arg(firstDiffer.x())
                  .arg(firstDiffer.y())
                  .arg(countColour(shown, paletteColour(4)));
        const bool figureHeld = alone ? inPicture == figure : inPicture >= figure;
        return figureHeld && black >= drawn.width() - 4 && differ == 0;
    }
    // Form2 maximized at its full size, where the window manager maximizes windows; a tiling
    // one gives it the size of its tile, which it must take whatever it asked for.
    void checkMaximized(QWidget *w) {
        if (tiles()) {
            QTRY_VERIFY_WITH_TIMEOUT(!tileSize(w).isEmpty() && w->size() == tileSize(w), kTimeout);
        } else if (wmSupports("_NET_WM_STATE_MAXIMIZED_VERT")) {
            QTRY_VERIFY_WITH_TIMEOUT(w->isMaximized() && fillsScreen(w), kTimeout);
        }
    }

    // Closes the message box that the next step opens, with Enter, after checking its title.
    // `over`, if given: the box is moved over the middle of Form2, as a user drags it there, and
    // receives the box's client area on screen once it shows there.
    void answerMessage(QString *text, QRect *over = nullptr) {
        QTimer::singleShot(0, this, [this, text, over] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, kTimeout);
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            QCOMPARE(box->windowTitle(), QStringLiteral("Curva di transizione"));
            *text = box->text();
            if (over != nullptr) {
                QTRY_VERIFY_WITH_TIMEOUT(
                    box->windowHandle() != nullptr && box->windowHandle()->isExposed(), kTimeout);
                const QPoint middle = f2()->mapToGlobal(f2()->rect().center());
                const QPoint at = middle - QPoint(box->width() / 2, box->height() / 2);
                box->move(at);
                QTRY_VERIFY_WITH_TIMEOUT(box->frameGeometry().topLeft() == at &&
                                             box->windowHandle()->isExposed(),
                                         kTimeout);
                *over = QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
            }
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
        // sway marks each tiled window maximized itself.
        QVERIFY(!f1->isMaximized() || desktop() == "sway");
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
        if (!minimizes())
            QSKIP("the window manager keeps no minimized windows (Weston, i3, sway)");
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
        QTRY_COMPARE_WITH_TIMEOUT(shell->lesson().Incr, 0.51, kTimeout);
        QString text;
        QRect over;
        answerMessage(&text, &over);
        QTest::mouseClick(f2()->Command1, Qt::LeftButton);
        QCOMPARE(text, QStringLiteral("Impostare la risoluzione SCHERMO"));
        QVERIFY(shell->form3().window() == nullptr);
        // Where the window system keeps no covered picture, the figure under the box is lost with
        // it; elsewhere it stays.
        if (!Platform::current().exposes().losesCovered())
            return;
        const QRect under =
            QRect(f2()->mapFromGlobal(over.topLeft()), over.size()).adjusted(2, 2, -2, -2);
        QVERIFY(!under.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(countColour(f2()->surface->image().copy(under), paletteColour(4)),
                                  0, kTimeout);
        QVERIFY(countColour(f2()->surface->image(), paletteColour(4)) > 0);
    }

    // Form3 minimized and Form2 made active (by the window manager, or as the user clicks it
    // where the window manager gives the focus to no window): the figure of 0.51 each time, alone
    // where the window system lost what Form3 covered.
    void form3MinimizedOverForm2() {
        f2()->HScroll1->setValue(2);
        QTest::mouseClick(f2()->Command1, Qt::LeftButton);
        QWidget *f3 = shell->form3().window();
        QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f3), qPrintable(unsettled(f3)), kTimeout);
        // Where the window manager minimizes no window, Form3 simply stays.
        // Form3 covers all of Form2 where both are maximized; where the window manager places
        // them at their designed sizes (twm), what Form3 did not cover keeps the earlier figure.
        for (int k = 0; k < 5 && minimizes(); ++k) {
            const bool coversAll =
                f3->frameGeometry().contains(QRect(f2()->mapToGlobal(QPoint(0, 0)), f2()->size()));
            wm("xdotool", {"windowminimize", "--sync", id(f3)});
            QTRY_VERIFY_WITH_TIMEOUT(minimized(f3), kTimeout);
            activate(f2());
            QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f2()), qPrintable(unsettled(f2())), kTimeout);
            QTRY_VERIFY2_WITH_TIMEOUT(
                wholeFigure(coversAll && Platform::current().exposes().losesCovered()),
                qPrintable(QString::number(k) + ": " + why), kTimeout);
            activate(f3);
            QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f3), qPrintable(unsettled(f3)), kTimeout);
        }
        // Form2 set the ratio back to 0.51 each time it came back: once more 0.55.
        activate(f2());
        QTRY_VERIFY2_WITH_TIMEOUT(settledOn(f2()), qPrintable(unsettled(f2())), kTimeout);
        f2()->HScroll1->setValue(1);
        f2()->HScroll1->setValue(2);
        QCOMPARE(shell->lesson().Incr, 0.55);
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
                if (onScreenPart(w).contains(at) &&
                    (shown.pixel(at) & 0xffffff) != (paletteColour(2) & 0xffffff))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(inFront(w) && curveWhereItBelongs(),
                                  qPrintable(QString("ratio %1").arg(shell->lesson().Incr)),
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

    // Saving over a file, "Sì" to the dialog's question: the plot screen is the active window
    // again every time, with no activation run on the way (a window manager may hand the focus
    // to another screen as the dialog and its question go).
    void overwriteLeavesThePlotActive() {
        Form4Window *w = shell->form4().ui();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("figura.png"));
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(path));
        const qsizetype drawn = shell->form4().record().entries().size();
        for (int round = 0; round < 12; ++round) {
            bool answered = false;
            QTimer::singleShot(0, this, [path, &answered] {
                QTRY_VERIFY_WITH_TIMEOUT(
                    qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) != nullptr,
                    kTimeout);
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
                QVERIFY(name != nullptr);
                name->setText(path);
                QTimer::singleShot(0, dialog, [&answered] {
                    QTRY_VERIFY_WITH_TIMEOUT(
                        qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr,
                        kTimeout);
                    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    QAbstractButton *yes = box->button(QMessageBox::Yes);
                    QVERIFY(yes != nullptr);
                    QTest::mouseClick(yes, Qt::LeftButton);
                    answered = true;
                });
                QTest::keyClick(name, Qt::Key_Return);
            });
            QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
            QVERIFY2(answered, qPrintable(QStringLiteral("round %1").arg(round)));
            QTRY_VERIFY2_WITH_TIMEOUT(
                settledOn(w) && shell->lastActiveScreen() == &shell->form4(),
                qPrintable(QStringLiteral("round %1: ").arg(round) + unsettled(w)), kTimeout);
            QCOMPARE(shell->form4().record().entries().size(), drawn);
        }
        QCOMPARE(QImage(path).size(), w->surface->image().size());
    }

    void levelLinesAndRiprendi() {
        Form4Window *w = shell->form4().ui();
        QTest::mouseClick(w->Command4, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(countColour(onScreen(w), paletteColour(3)) > 100, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(countColour(onScreen(w), paletteColour(4)) > 100, kTimeout);
        // Minimized and restored, Form4 still takes the user's clicks: "RIPRENDI" clicked. A
        // window manager that keeps no minimized windows (Weston, the tiling ones) leaves it shown.
        if (minimizes()) {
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
