// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class LongTask;
class QDialog;

// The program's screens, by what they are.
enum class ScreenId { Form1, Form2, Form3, Form4 };
inline constexpr int kScreenCount = 4;

// What a screen asks of the program around it: showing a screen, a message, a dialog, a long task
// behind the progress window, and the end of the program.
class ScreenHost {
public:
    // Shows the screen's window, made if it has none, in front and active; its activation
    // handler runs once the window is shown. Each screen exists once; it is made the first time
    // it is shown.
    virtual void showScreen(ScreenId screen) = 0;

    // Closes every window at once and stops; no handler runs on the way out.
    virtual void endProgram() = 0;

    // Shows a message and returns once the user has closed it.
    virtual void message(const QString &text) = 0;

    // Runs a dialog of the active screen (the file or the print dialog) and returns its result
    // once it is closed; that screen is then the active window again, with no activation run.
    virtual int runDialog(QDialog &dialog) = 0;

    // Runs the task and returns once it has finished or been cancelled; meanwhile no screen takes
    // input.
    virtual void runTask(LongTask &task, const QString &text) = 0;

protected:
    ~ScreenHost() = default;
};
