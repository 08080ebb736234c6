// SPDX-License-Identifier: GPL-3.0-or-later
// Thousands of plots in a row through "Cancella e riprendi" and "Traccia linee di LIVELLO",
// with varied parameters; prints the peak resident memory once every combination of them has been
// plotted and at the end, which must not grow with the number of plots. Then long runs on the
// plot at 1920 x 1080, finished and cancelled from their progress window, with and without level
// lines: the peak and resident memory before and after them, and the resident memory after the
// last must be back under 80 MB, or the soak fails.   soak [PLOTS [LONG_RUNS]]

#include "app/process.h"
#include "app/shell.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "screens/form4.h"
#include "screens/messagebox.h"
#include "screens/progresswindow.h"
#include "surface/surfacewidget.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Silent : MessageBox {
    void show(const QString &) override {}
};

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The peak and the present resident memory, in kB, as the kernel counts them.
struct Memory {
    long peak = 0, resident = 0;
};

Memory memoryNow() {
    QFile status(QStringLiteral("/proc/self/status"));
    Memory m;
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const auto value = [&line] { return line.mid(6).trimmed().split(' ').value(0).toLong(); };
        if (line.startsWith("VmHWM:"))
            m.peak = value();
        else if (line.startsWith("VmRSS:"))
            m.resident = value();
    }
    return m;
}

void printMemory(const char *when, Memory m) {
    std::printf("%-30s peak %6ld kB, resident %6ld kB\n", when, m.peak, m.resident);
}

// Resident memory the long runs may leave behind them.
constexpr long kLongRunGoal = 80 * 1024; // kB

// Long runs one after the other, each a plot through "Cancella e riprendi" or "Traccia linee di
// LIVELLO": in turn finished without and with level lines, then cancelled without and with, by Esc
// on the progress window once the run has drawn a given number of steps.
bool longRuns(Form3 &form3, Form4 &form4, Shell &shell, int runs) {
    form4.ui()->resize(1920, 1080);
    QCoreApplication::processEvents();
    form4.Command2_Click();
    QCoreApplication::processEvents();
    const Memory before = memoryNow();

    // The progress bar counts ten-thousandths of the steps: 20 of a 1e9-step run are 2,000,000
    // steps, which the bar shows from the first drawing that has passed them.
    constexpr int kCancelAt = 20;
    bool cancelling = false;
    const ProgressWindow *escaped = nullptr;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ProgressWindow *progress = shell.progressWindow();
        if (progress == nullptr || !cancelling || progress == escaped)
            return;
        if (progress->findChild<QProgressBar *>()->value() >= kCancelAt) {
            escaped = progress;
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(progress, &esc);
        }
    });
    watch.start();

    Memory afterFirst;
    int finished = 0, cancelled = 0;
    for (int k = 0; k < runs; ++k) {
        const int kind = k % 4;
        cancelling = kind >= 2;
        escaped = nullptr;
        form3.ui()->Text6->setText(cancelling ? QStringLiteral("1000000000")
                                              : QStringLiteral("2000000"));
        form3.Command2_Click(); // AVANTI: reads the parameters again
        QCoreApplication::processEvents();
        if (kind % 2 == 0)
            form4.Command2_Click(); // Cancella e riprendi
        else
            form4.Command4_Click(); // Traccia linee di LIVELLO
        QCoreApplication::processEvents();
        // A run that ends has brought the blend angle to 90 degrees; a cancelled one stopped
        // near its start.
        ++(form4.E1 > 45 ? finished : cancelled);
        if (k == 0)
            afterFirst = memoryNow();
    }
    watch.stop();
    const Memory after = memoryNow();
    const QSize size = form4.ui()->surface->size();
    std::printf("long runs on a %d x %d plot: %d finished, %d cancelled\n", size.width(),
                size.height(), finished, cancelled);
    printMemory("before the long runs:", before);
    printMemory("after the first:", afterFirst);
    printMemory("after the last:", after);
    const bool met = after.resident <= kLongRunGoal;
    std::printf("goal: resident after the last <= %ld kB: %s\n", kLongRunGoal,
                met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char **argv) {
    prepareProcess(); // threads, arenas and pools as the program has them
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int plots = argc > 1 ? std::atoi(argv[1]) : 4000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 30;
    Silent messages;
    Shell shell(messages, [] {});
    shell.showScreen(ScreenId::Form2);
    QCoreApplication::processEvents();
    shell.form2().ui()->HScroll1->setValue(2);
    shell.showScreen(ScreenId::Form3);
    QCoreApplication::processEvents();
    Form3 &form3 = shell.form3();
    form3.Command2_Click();
    QCoreApplication::processEvents();
    Form4 &form4 = shell.form4();

    const char *alfa0[] = {"90", "45", "360", "7", "-10", "0,5", "1000"};
    const char *axes[] = {"20", "90", "5", "-30", "1e300", "0"};
    const char *centre[] = {"30", "-86", "70", "0", "1e200", "abc"};
    // The lists below come round together every 252 plots. A plot's memory depends on what it
    // draws, so the comparison starts once every combination has been drawn.
    constexpr int kRound = 252;
    long early = 0;
    for (int k = 0; k < plots; ++k) {
        form3.ui()->Text1->setText(QString::fromLatin1(axes[k % 6]));
        form3.ui()->Text3->setText(QString::fromLatin1(axes[(k / 6) % 6]));
        form3.ui()->Text6->setText(QString::fromLatin1(alfa0[k % 7]));
        form4.ui()->Text1->setText(QString::fromLatin1(centre[(k / 7) % 6]));
        form3.Command2_Click(); // AVANTI: reads the parameters again
        form4.Command2_Click(); // Cancella e riprendi
        form4.Command4_Click(); // Traccia linee di LIVELLO
        QCoreApplication::processEvents();
        if (k == kRound - 1)
            early = peakKilobytes();
    }
    const long end = peakKilobytes();
    std::printf("peak resident memory after %d plots: %ld kB\n", kRound, early);
    std::printf("peak resident memory after %d plots: %ld kB\n", plots, end);
    std::printf("growth: %ld kB\n", end - early);
    return longRuns(form3, form4, shell, runs) ? 0 : 1;
}
