// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Loads Qt's own Italian texts (the context menus of fields and scroll bars, the standard
// dialogs), whatever the desktop's language, so that the whole program speaks one language.
// False when they are not installed; Qt's English texts then stay.
bool loadQtItalian();
