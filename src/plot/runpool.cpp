// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/runpool.h"

#include <QThread>
#include <QThreadPool>

namespace {
struct RunPool : QThreadPool {
    RunPool() {
        setObjectName(QStringLiteral("curva-run-pool"));
        setMaxThreadCount(QThread::idealThreadCount());
        setStackSize(1024 * 1024);
        setExpiryTimeout(-1);
    }
};
} // namespace

// Ended, its idle threads with it, as the program's static objects are.
QThreadPool &runPool() {
    static RunPool pool;
    return pool;
}
