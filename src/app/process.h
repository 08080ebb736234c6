// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program sets for its whole process, first thing in main(), before any thread starts
// and before QApplication: how memory is shared among threads, which thread pools Qt paints on,
// and no settings written (keepNoSettings()). The tests that need the program's bounds call it
// too.
void prepareProcess();
