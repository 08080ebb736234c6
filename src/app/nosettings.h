// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program keeps no settings, but Qt's own dialogs keep what they remember in the user's
// settings: the file dialog its history, last folder and view in ~/.config/QtProject.conf. This
// points the user's settings of the whole process under /dev/null, where no folder can be made,
// not even by root: every setting is then read as unset and written nowhere, and nothing goes
// into the home folder. Called before the first dialog.
void keepNoSettings();
