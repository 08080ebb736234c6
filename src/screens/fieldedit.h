// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

// A single-line text box of the screens. It can be marked as holding a text that was refused:
// while the marking lasts, a screen reader hears it in the field's description, before what the
// field is for. (Qt's accessibility states have no invalid entry to carry it.)
class FieldEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    void setInvalid(bool invalid);

    static const QString kInvalidText;

private:
    bool invalid_ = false;
};
