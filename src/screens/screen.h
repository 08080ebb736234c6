// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class ActivationListener;
class ScreenHost;
struct Lesson;

// One screen of the program: an object that lives for the whole run and holds the screen's
// variables, and the window that shows it. The window can be closed by the user and is then made
// anew, in its designed state, the next time the screen is shown. What it shares with the other
// screens is in the lesson.
class Screen {
public:
    Screen(ScreenHost &shell, Lesson &lesson) : shell_(shell), lesson_(lesson) {}
    virtual ~Screen();
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    // Told when a drawing of the screen could not grow with its window, for want of memory.
    static const QString kPictureShortMessage;

    virtual QString name() const = 0;
    virtual bool opensMaximized() const { return true; }
    virtual bool hasActivation() const { return true; }

    // The activation handler, run by the shell's activation rule.
    virtual void Form_Activate() {}
    // What in the open window is told that an activation begins, before the handler runs.
    virtual QList<ActivationListener *> activationListeners() const { return {}; }

    // The lesson the screens share.
    Lesson &lesson() const { return lesson_; }

    // The open window, or null when it has not been made yet or was closed.
    QWidget *window() const { return window_.data(); }

    // Makes the window in its designed state if there is none; true when it was made now.
    bool ensureWindow();

protected:
    // Builds the top-level window with all its controls in their designed state.
    virtual QWidget *createWindow() = 0;

    // Gives a new top-level window the title, designed client area and attributes every screen
    // shares.
    void prepareTopLevel(QWidget *window, QSize clientArea) const;

    // The program around the screen, and the lesson the screens share.
    ScreenHost &shell_;
    Lesson &lesson_;

private:
    QPointer<QWidget> window_;
};
