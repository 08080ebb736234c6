// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Form1;
class Form2;
class Form3;
class Form4;
class LongTask;
class QDialog;
class Screen;

// What a screen asks of the program around it: the other screens, showing one, a message, a long
// task behind the progress window, and the end of the program.
class ScreenHost {
public:
    // Each screen exists once; it is made the first time it is asked for.
    virtual Form1 &form1() = 0;
    virtual Form2 &form2() = 0;
    virtual Form3 &form3() = 0;
    virtual Form4 &form4() = 0;

    // Shows the screen's window, made if it has none, in front and active; its activation
    // handler runs once the window is shown.
    virtual void showScreen(Screen &screen) = 0;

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
