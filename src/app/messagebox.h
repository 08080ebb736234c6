// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Every message of the program goes through one of these. The call returns once the user has
// closed the box.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void show(const QString &text) = 0;
};

// The real box: the text, one OK button, no icon, the application's name as title, modal to the
// whole program.
class QtMessageBox : public MessageBox {
public:
    static constexpr int kMinimumWidth = 300;
    void show(const QString &text) override;
};
