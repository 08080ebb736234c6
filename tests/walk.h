// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/shell.h"
#include "screens/form1.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "screens/form4.h"
#include "screens/progresswindow.h"
#include "support.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Walks through the screens as a user would, clicking their buttons.

// True when the window is the one that has the keyboard focus, as Qt has it.
inline bool isActive(QWidget *w) {
    return w != nullptr && QGuiApplication::focusWindow() == w->windowHandle();
}

inline Form2 &walkToCalibration(Shell &shell) {
    shell.start();
    settle();
    QTest::mouseClick(shell.form1().window()->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    settle();
    return shell.form2();
}

// With the ratio of one step right on the scroll bar, 0.55.
inline Form3 &walkToParameters(Shell &shell) {
    Form2 &form2 = walkToCalibration(shell);
    form2.ui()->HScroll1->setValue(2);
    QTest::mouseClick(form2.ui()->Command1, Qt::LeftButton);
    settle();
    return shell.form3();
}

inline const QStringList kDefaultParameters = {"20", "10", "10", "5", "90", "145", "270"};

// The seven values typed into the parameters screen, then "AVANTI".
inline Form4 &walkToPlot(Shell &shell, const QStringList &values = kDefaultParameters) {
    Form3Window *w = walkToParameters(shell).ui();
    const QList<QLineEdit *> fields = {w->Text1, w->Text2, w->Text3, w->Text4,
                                       w->Text6, w->Text7, w->Text8};
    for (int k = 0; k < fields.size(); ++k)
        fields[k]->setText(values[k]);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    settle();
    return shell.form4();
}

// The widget that has the focus, then those that Tab takes it to, count in all.
inline QList<QWidget *> tabChain(qsizetype count) {
    QList<QWidget *> chain = {QApplication::focusWidget()};
    while (chain.size() < count) {
        QTest::keyClick(chain.last(), Qt::Key_Tab);
        chain << QApplication::focusWidget();
    }
    return chain;
}

// Presses Esc on the shell's progress window as soon as it shows, once, after `meanwhile` has run
// with the window shown. Made before the run starts; the run's own event loop turns its timer.
class EscOnProgress {
public:
    explicit EscOnProgress(Shell &shell, std::function<void(ProgressWindow &)> meanwhile = {})
        : shell_(shell), meanwhile_(std::move(meanwhile)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { pressWhenShown(); });
        timer_.start();
    }
    bool pressed() const { return pressed_; }

private:
    void pressWhenShown() {
        ProgressWindow *progress = shell_.progressWindow();
        if (progress == nullptr || !progress->isVisible())
            return;
        timer_.stop();
        pressed_ = true;
        if (meanwhile_)
            meanwhile_(*progress);
        QTest::keyClick(progress, Qt::Key_Escape);
    }

    Shell &shell_;
    std::function<void(ProgressWindow &)> meanwhile_;
    QTimer timer_;
    bool pressed_ = false;
};

// A fresh shell for each test, its messages recorded, numbers read the Italian way.
struct ShellFixture {
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<Shell> shell;

    void makeShell(Shell::Quit quit = [] {}) {
        // The shell before the recorder it holds a reference to.
        dropShell();
        quietOffscreen();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        messages = std::make_unique<MessageRecorder>();
        shell = std::make_unique<Shell>(*messages, std::move(quit));
    }
    void dropShell() {
        shell.reset();
        settle();
    }
};
