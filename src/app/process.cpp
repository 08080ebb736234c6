// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/process.h"

#include "app/nosettings.h"

#include <QThreadPool>
#include <QtGlobal>

#include <malloc.h>

void prepareProcess() {
    // glibc gives each thread that allocates an arena of its own, up to eight a core, each a 64 MB
    // reservation of address space: the long runs' pool threads alone would take one a core.
    // Their allocations are a few small reports a chunk of steps, so they share one arena, and
    // the main thread keeps its own.
    mallopt(M_ARENA_MAX, 2);
    // Qt draws its larger fills and image conversions on a thread pool, which would start several
    // threads with the first screen. In Qt 6.8 (Debian 13) that pool is one of Qt's own, which
    // this switch turns off, so that Qt paints on the calling thread; in Qt 6.4 (Debian 12) it is
    // Qt's global pool, kept at one thread, started with the first screen and never ended, so that
    // no painting ever waits on a thread that cannot be started for want of memory. The long
    // runs have a pool of their own (runPool()).
    if (!qEnvironmentVariableIsSet("QT_NO_GUI_THREADPOOL"))
        qputenv("QT_NO_GUI_THREADPOOL", "1");
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    keepNoSettings();
}
