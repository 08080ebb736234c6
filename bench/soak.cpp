// SPDX-License-Identifier: GPL-3.0-or-later
// Thousands of plots in a row through "Cancella e riprendi" and "Traccia linee di LIVELLO",
// with varied parameters; prints the peak resident memory once every combination of them has been
// plotted and at the end, which must not grow with the number of plots.   soak [PLOTS]

#include "app/messagebox.h"
#include "app/shell.h"
#include "calibration/form2.h"
#include "parameters/form3.h"
#include "plot/form4.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>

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

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int plots = argc > 1 ? std::atoi(argv[1]) : 4000;
    Silent messages;
    Shell shell(messages, [] {});
    shell.showScreen(shell.form2());
    QCoreApplication::processEvents();
    shell.form2().ui()->HScroll1->setValue(2);
    shell.showScreen(shell.form3());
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
    return 0;
}
