// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class LongTask;
class ProgressWindow;
class QWidget;

// Runs one long task at a time behind the progress window, in an event loop of its own.
class TaskRunner {
public:
    static constexpr int kProgressDelay = 400; // ms

    // Runs the task and returns once it has finished or been cancelled. A task that takes longer
    // than kProgressDelay shows the progress window meanwhile, over `owner`. Until it returns the
    // `busy` windows show a wait pointer and take no input: what is clicked or typed at them is
    // dropped. A task asked for while another runs is finished at once.
    void run(LongTask &task, const QString &text, QWidget *owner, const QList<QWidget *> &busy);

    // The progress window of the task being run, shown or not yet; null when none runs.
    ProgressWindow *progressWindow() const { return progress_; }
    bool running() const { return progress_ != nullptr; }

private:
    ProgressWindow *progress_ = nullptr;
};
