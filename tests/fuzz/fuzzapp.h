// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/shell.h"
#include "screens/messagebox.h"

#include <QApplication>

#include <cstdlib>

// What every fuzz target runs in: an application on the offscreen platform and the shell, whose
// messages are counted instead of shown.
struct FuzzApp {
    struct Counter : MessageBox {
        void show(const QString &) override { ++shown; }
        int shown = 0;
    };

    static char *argv0() {
        static char name[] = "fuzz";
        return name;
    }

    struct Offscreen {
        Offscreen() { qputenv("QT_QPA_PLATFORM", "offscreen"); }
    } offscreen; // before the application, which reads it

    int argc = 1;
    char *argv[2] = {argv0(), nullptr};
    QApplication app{argc, argv};
    Counter messages;
    Shell shell{messages, [] {}};
};

// A fuzz target's own check: a violated property is a crash the fuzzer reports.
inline void check(bool condition) {
    if (!condition)
        std::abort();
}
