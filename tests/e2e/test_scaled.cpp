// SPDX-License-Identifier: GPL-3.0-or-later
// The screens on a desktop scaled to 200 % (QT_SCALE_FACTOR=2, set by the test's runner), on the
// real X platform in a private X server: what the server shows of the calibration figure and the
// plot is the surface's picture in the device's own pixels, one to one, not a picture of the
// logical pixels enlarged. Waits are on conditions, never on time.
#include "screens/messagebox.h"
#include "surface/palette.h"
#include "surface/surfacewidget.h"
#include "walk.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

constexpr int kTimeout = 10000;
constexpr qreal kRatio = 2;

// What the server shows of a window now, in its device pixels.
QImage onScreen(QWidget *w) {
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The part of the window below its controls, where only the surface shows, in device pixels.
QRect belowControls(QWidget *window, int controlsBottom) {
    const int top = qRound(controlsBottom * kRatio);
    const QSize shown = onScreen(window).size();
    return QRect(0, top, shown.width(), shown.height() - top);
}

// The server shows there exactly the surface's picture. The picture has the window's logical
// size times the ratio, as Qt's backing store: a window the window manager made an odd number of
// device pixels tall (530.5 logical pixels, taken as 531) shows one row less of it.
bool showsThePicture(QWidget *window, const SurfaceWidget *surface, const QRect &area) {
    const QImage shown = onScreen(window);
    const QImage drawn = surface->image().convertToFormat(QImage::Format_RGB32);
    const QRect common = area & shown.rect() & drawn.rect();
    return std::abs(shown.width() - drawn.width()) <= 1 &&
           std::abs(shown.height() - drawn.height()) <= 1 &&
           shown.copy(common) == drawn.copy(common);
}

// The pieces of one colour, 4-connected, that lie inside the image without touching its edge.
struct Piece {
    QRect box;
    int count = 0;
};
QList<Piece> piecesOf(const QImage &image, QRgb colour) {
    const int w = image.width(), h = image.height();
    std::vector<char> seen(static_cast<size_t>(w) * h, 0);
    QList<Piece> pieces;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[size_t(y0) * w + x0] || image.pixel(x0, y0) != colour)
                continue;
            Piece p;
            QList<QPoint> todo{{x0, y0}};
            seen[size_t(y0) * w + x0] = 1;
            while (!todo.isEmpty()) {
                const QPoint q = todo.takeLast();
                p.box |= QRect(q, QSize(1, 1));
                ++p.count;
                for (const QPoint n :
                     {q + QPoint(1, 0), q - QPoint(1, 0), q + QPoint(0, 1), q - QPoint(0, 1)}) {
                    if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h ||
                        seen[size_t(n.y()) * w + n.x()] || image.pixel(n) != colour)
                        continue;
                    seen[size_t(n.y()) * w + n.x()] = 1;
                    todo << n;
                }
            }
            if (p.box.left() > 0 && p.box.top() > 0 && p.box.right() < w - 1 &&
                p.box.bottom() < h - 1)
                pieces << p;
        }
    return pieces;
}

// Of the pixels of a colour, how many lie in a 2 x 2 block at even coordinates that is not of
// one colour: none in a picture of logical pixels doubled by nearest neighbour.
int inMixedBlocks(const QImage &image, QRgb colour) {
    int mixed = 0;
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb a = image.pixel(x, y);
            const int of = (a == colour) + (image.pixel(x + 1, y) == colour) +
                           (image.pixel(x, y + 1) == colour) +
                           (image.pixel(x + 1, y + 1) == colour);
            if (of > 0 && of < 4)
                mixed += of;
        }
    return mixed;
}

// How often each length of run of a colour comes, across rows and down columns.
std::map<int, int> runLengths(const QImage &image, QRgb colour) {
    std::map<int, int> lengths;
    for (int pass = 0; pass < 2; ++pass) {
        const int lines = pass == 0 ? image.height() : image.width();
        const int along = pass == 0 ? image.width() : image.height();
        for (int l = 0; l < lines; ++l) {
            int run = 0;
            for (int k = 0; k <= along; ++k) {
                const bool on =
                    k < along && (pass == 0 ? image.pixel(k, l) : image.pixel(l, k)) == colour;
                if (on) {
                    ++run;
                } else if (run > 0) {
                    ++lengths[run];
                    run = 0;
                }
            }
        }
    }
    return lengths;
}

} // namespace

class ScaledTest : public QObject {
    Q_OBJECT

    QtMessageBox messages;
    std::unique_ptr<Shell> shell;

    bool settledOn(QWidget *w) { return isActive(w) && !shell->activationPending(); }

private slots:
    void initTestCase() {
        QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb"));
        QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        shell = std::make_unique<Shell>(messages, [] {});
    }
    void cleanupTestCase() { shell.reset(); }

    // The calibration figure: its picture has the window's device pixels and is what shows.
    void calibrationInDevicePixels() {
        shell->start();
        QWidget *f1 = shell->form1().window();
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(f1), kTimeout);
        QTest::mouseClick(f1->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        Form2Window *w = shell->form2().ui();
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(w) && w->isMaximized(), kTimeout);
        QCOMPARE(w->devicePixelRatio(), kRatio);
        QCOMPARE(w->surface->raster().devicePixelRatio(), kRatio);
        QCOMPARE(w->surface->image().size(), w->size() * kRatio);
        // Below "ESCI", the lowest control (4695 twips down).
        const QRect area = belowControls(w, 313);
        QTRY_VERIFY_WITH_TIMEOUT(showsThePicture(w, w->surface, area), kTimeout);
        // A figure of dots two device pixels across, not of doubled blocks.
        QVERIFY(inMixedBlocks(onScreen(w).copy(area), paletteColour(4)) > 100);
    }

    // The plot with its points far apart: each of them is a dot 6 device pixels across, and
    // they lie on the device's pixels, not on the even ones of a doubled picture.
    void plotInDevicePixels() {
        Form2Window *f2 = shell->form2().ui();
        f2->HScroll1->setValue(2);
        QTest::mouseClick(f2->Command1, Qt::LeftButton);
        Form3Window *f3 = shell->form3().ui();
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(f3), kTimeout);
        const QStringList values = {"20", "10", "10", "5", "12", "145", "270"};
        const QList<QLineEdit *> fields = {f3->Text1, f3->Text2, f3->Text3, f3->Text4,
                                           f3->Text6, f3->Text7, f3->Text8};
        for (int k = 0; k < fields.size(); ++k)
            fields[k]->setText(values[k]);
        QTest::mouseClick(f3->Command2, Qt::LeftButton);
        Form4Window *w = shell->form4().ui();
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(w) && w->isMaximized(), kTimeout);
        QCOMPARE(w->surface->image().size(), w->size() * kRatio);
        // Below "ESCI" and "Traccia linee di LIVELLO" (2415 twips down).
        const QRect area = belowControls(w, 161);
        QTRY_VERIFY_WITH_TIMEOUT(showsThePicture(w, w->surface, area), kTimeout);

        const QImage shown = onScreen(w).copy(area);
        const QRgb curve = paletteColour(shell->lesson().Miocolor + 1);
        int whole = 0, odd = 0;
        for (const Piece &p : piecesOf(shown, curve)) {
            QVERIFY2(p.count >= 36,
                     qPrintable(QStringLiteral("a piece of %1 pixels").arg(p.count)));
            if (p.count == 36) {
                QCOMPARE(p.box.size(), QSize(6, 6));
                ++whole;
                odd += (p.box.left() % 2) + ((area.top() + p.box.top()) % 2);
            }
        }
        QVERIFY2(whole >= 5, qPrintable(QString::number(whole)));
        QVERIFY(odd > 0);
    }

    // The dotted level lines: two device pixels wide and dots two long (runs of 2 across and
    // down), with one-pixel steps along their slant.
    void levelLinesInDevicePixels() {
        Form4Window *w = shell->form4().ui();
        QTest::mouseClick(w->Command4, Qt::LeftButton);
        const QRect area = belowControls(w, 161);
        const QRgb line = paletteColour(shell->lesson().Miocolor + 2);
        QTRY_VERIFY_WITH_TIMEOUT(countColour(onScreen(w).copy(area), line) > 200, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(showsThePicture(w, w->surface, area), kTimeout);
        const QImage shown = onScreen(w).copy(area);
        const std::map<int, int> runs = runLengths(shown, line);
        int all = 0;
        for (const auto &[length, count] : runs)
            all += count;
        const int twos = runs.count(2) ? runs.at(2) : 0;
        QVERIFY2(twos * 10 >= all * 8, qPrintable(QStringLiteral("%1 of %2").arg(twos).arg(all)));
        QVERIFY(inMixedBlocks(shown, line) * 5 >= countColour(shown, line));
    }
};

QTEST_MAIN(ScaledTest)
#include "test_scaled.moc"
