// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

// The window over a long task: what is being done, the steps done out of the total, the time
// left once it can be told, and "Annulla", which Esc and the window's close button press too.
// Modal to the whole program, titled with the program's name like the message box.
class ProgressWindow : public QDialog {
public:
    ProgressWindow(QWidget *owner, const QString &text, std::uint64_t total);

    void setDone(std::uint64_t done);
    // Called when the user asks to stop.
    void onCancel(std::function<void()> cancel) { cancel_ = std::move(cancel); }

    // "circa 3 min" and the like: a duration in seconds in words, rounded to its largest unit.
    static QString roughDuration(double seconds);
    // The time left at the task's pace so far, once there is a pace to go by.
    static std::optional<double> secondsLeft(std::uint64_t done, std::uint64_t total,
                                             double elapsedSeconds);

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void cancel();

    std::uint64_t total_;
    QElapsedTimer clock_;
    QLabel *steps_ = nullptr;
    QLabel *left_ = nullptr;
    QProgressBar *bar_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    std::function<void()> cancel_;
    bool cancelled_ = false;
};
