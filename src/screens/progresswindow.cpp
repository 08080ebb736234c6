// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/progresswindow.h"

#include "screens/appname.h"
#include "screens/messagebox.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shows how far a long task has got and passes on the wish to stop it. Calls to setDone refresh
// the bar, the step count and the time left, which is reckoned from the clock started in the
// constructor. The button, Esc and the close button all end in cancel(), which calls the handler
// at most once and leaves the window open.
constexpr int kBarSteps = 10000;

// Numbers without digit grouping, as a field takes them: a screen reader reads "53.903.360"
// digit group by digit group.
QLocale italian() {
    QLocale l(QLocale::Italian, QLocale::Italy);
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l;
}

} // namespace

ProgressWindow::ProgressWindow(QWidget *owner, const QString &text, std::uint64_t total)
    : QDialog(owner), total_(total) {
    setWindowTitle(kApplicationName);
    setWindowModality(Qt::ApplicationModal);
    makeProgramDialog(*this);
    auto *layout = new QVBoxLayout(this);
    auto *what = new QLabel(text, this);
    layout->addWidget(what);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, kBarSteps);
    bar_->setAccessibleName(text);
    layout->addWidget(bar_);
    steps_ = new QLabel(this);
    layout->addWidget(steps_);
    left_ = new QLabel(this);
    layout->addWidget(left_);
    auto *buttons = new QDialogButtonBox(this);
    cancelButton_ = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProgressWindow::cancel);
    layout->addWidget(buttons);
    setMinimumWidth(QtMessageBox::kMinimumWidth + 60);
    // Started before the first setDone, which reads it.
    clock_.start();
    setDone(0);
}

void ProgressWindow::setDone(std::uint64_t done) {
    const QLocale l = italian();
    // A task of no steps counts as complete, which also avoids dividing by zero.
    const double fraction =
        total_ == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total_);
    // A 64-bit count may not fit the bar's int range, hence the fixed scale. Rounding down shows
    // 99.996 % as 9999, not as full.
    bar_->setValue(static_cast<int>(std::floor(fraction * kBarSteps)));
    steps_->setText(QStringLiteral("Passi: %1 di %2")
                        .arg(l.toString(static_cast<qulonglong>(done)),
                             l.toString(static_cast<qulonglong>(total_))));
    const std::optional<double> left = secondsLeft(done, total_, clock_.elapsed() / 1000.0);
    left_->setText(left ? QStringLiteral("Tempo rimanente: %1").arg(roughDuration(*left))
                        : QStringLiteral("Tempo rimanente: in calcolo…"));
}

std::optional<double> ProgressWindow::secondsLeft(std::uint64_t done, std::uint64_t total,
                                                  double elapsedSeconds) {
    // With nothing done there is no pace to divide by, and done above total would wrap the
    // unsigned subtraction below.
    if (done == 0 || done > total || elapsedSeconds < 0.2)
        return std::nullopt;
    // 25 steps of 100 in 5 s is 0.2 s a step, so 75 more take 15 s.
    return static_cast<double>(total - done) * (elapsedSeconds / static_cast<double>(done));
}

QString ProgressWindow::roughDuration(double seconds) {
    const QLocale l = italian();
    constexpr double minute = 60, hour = 3600, day = 86400, year = 365.25 * day;
    auto count = [&l](double n, const char *one, const char *many) {
        // At least 1, so that a duration of zero reads "circa 1 secondo".
        const double rounded = std::max(1.0, std::round(n));
        return QStringLiteral("circa %1 %2")
            .arg(l.toString(rounded, 'f', 0), QString::fromUtf8(rounded == 1 ? one : many));
    };
    // A unit serves until two of the next are reached: 119 s stays in seconds, 120 s becomes
    // "circa 2 minuti".
    if (seconds < 2 * minute)
        return count(std::ceil(seconds), "secondo", "secondi");
    if (seconds < 2 * hour)
        return count(seconds / minute, "minuto", "minuti");
    if (seconds < 2 * day)
        return count(seconds / hour, "ora", "ore");
    if (seconds < 2 * year)
        return count(seconds / day, "giorno", "giorni");
    return count(seconds / year, "anno", "anni");
}

void ProgressWindow::cancel() {
    if (cancelled_)
        return;
    // Set before the handler runs, so a second request, even from inside it, does nothing.
    cancelled_ = true;
    cancelButton_->setEnabled(false);
    if (cancel_)
        cancel_();
}

// Esc.
void ProgressWindow::reject() {
    // QDialog::reject is not called, as it would hide the window while the task still runs.
    cancel();
}

// The window's close button stops the task as "Annulla" does; the window goes with the task.
void ProgressWindow::closeEvent(QCloseEvent *event) {
    cancel();
    // Refuses a close() made from code too.
    event->ignore();
}
