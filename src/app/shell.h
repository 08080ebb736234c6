// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/taskrunner.h"
#include "screens/lesson.h"
#include "screens/screen.h"
#include "screens/screenhost.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class ActivationGate;
class LongTask;
class MessageBox;
class ProgressWindow;
class QWindow;
class Form1;
class Form2;
class Form3;
class Form4;

// The application shell: the four screen objects, showing a screen, ending the program, the
// message box, and the rule that decides whether a screen's activation handler runs; the
// activation gate decides when, and the task runner runs the long tasks.
class Shell : public QObject, public ScreenHost {
    Q_OBJECT

public:
    using Quit = std::function<void()>;

    Shell(MessageBox &messages, Quit quit);
    ~Shell() override;

    // Each screen exists once; it is made the first time it is asked for and lives until the
    // shell goes.
    Screen &screen(ScreenId id);
    Form1 &form1();
    Form2 &form2();
    Form3 &form3();
    Form4 &form4();

    // What the screens share, for the whole run.
    Lesson &lesson() { return lesson_; }

    // Opens the welcome screen as a normal window. Nothing else runs at start.
    void start();

    // Makes the screen's window if it has none, shows it, brings it to the front and makes it
    // the active window; its activation handler then runs by the activation rule.
    void showScreen(ScreenId id) override;

    // Closes every window at once and stops; no handler runs on the way out.
    void endProgram() override;

    // Shows a message and returns once the user has closed it.
    void message(const QString &text) override;

    int runDialog(QDialog &dialog) override;

    // Runs the task and returns once it has finished or been cancelled. A task that takes longer
    // than TaskRunner::kProgressDelay shows the progress window meanwhile. Until it returns no
    // screen takes input, what is clicked or typed at them is dropped, and no screen becomes
    // active.
    void runTask(LongTask &task, const QString &text) override;
    // The progress window of the task being run, shown or not yet; null when none runs.
    ProgressWindow *progressWindow() const { return tasks_.progressWindow(); }

    bool ending() const { return ending_; }

    // True while a screen has become active and its activation handler has yet to run.
    bool activationPending() const;

    // The screen whose window was the program's last active screen window.
    Screen *lastActiveScreen() const { return lastActive_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusWindowChanged(QWindow *window);
    Screen *beginOver();
    void endOver(Screen *owner);
    void stopReturning();
    void bringForward(QWidget *window, bool wasShowing);
    void mapAnew(QWidget *window);
    void watchMappedAnew(QWidget *window);
    void checkMappedAnew();
    Screen *screenOf(const QWindow *window) const;

    MessageBox &messages_;
    Quit quit_;
    bool ending_ = false;
    Screen *lastActive_ = nullptr;
    // The screen that a message box or a dialog was shown over, made active again once it has
    // gone, kept until the user acts on a screen; and how many such windows are open.
    Screen *returning_ = nullptr;
    int over_ = 0;
    ActivationGate *gate_;
    // The window last mapped anew to bring it forward, until it is the active window, and how
    // often it was mapped anew for that.
    QPointer<QWidget> mappedAnew_;
    int mapsAnew_ = 0;
    QTimer mappedAnewCheck_;
    TaskRunner tasks_;
    Lesson lesson_;
    // The screens made so far, by their ScreenId.
    std::array<std::unique_ptr<Screen>, kScreenCount> screens_;
};
