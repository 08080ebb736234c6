// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Every message of the program goes through one of these. The call returns once the user has
// closed the box.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void show(const QString &text) = 0;
};

// Makes the window a dialog of the screen that opened it: a title and a close button, nothing to
// minimize or maximize.
void makeProgramDialog(QWidget &dialog);

// The real box: the text, one OK button, no icon, the application's name as title, modal to the
// whole program.
class QtMessageBox : public MessageBox {
public:
    static constexpr int kMinimumWidth = 300;
    void show(const QString &text) override;
};
