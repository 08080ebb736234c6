// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QStringList>

#include <initializer_list>

// One control of a screen as it is designed: what it is, its caption or first text, its place
// and size in twips inside what holds it, its place in the Tab order, and what a screen reader
// and a tooltip say of it. A screen's controls are one table of these, in the order they are
// made: a control made later stands in front of those made before it.
struct Control {
    enum Kind {
        Label,       // caption at the top-left corner
        OpaqueLabel, // a label that the drawing under it does not show through
        Field,       // a single-line text box
        Button,
        WrapButton, // a button whose caption wraps onto several lines
        Frame,      // a group box with a caption, holding the controls that name it
        ScrollBar,  // horizontal
        Note,       // a static note, `text` the picture's resource; `description` what it says
        FramedNote,
    };
    const char *name;
    Kind kind;
    QString text;
    QRect twips;       // left, top, width, height
    int tabIndex = -1; // -1: Tab never stops there
    QString accessibleName = {};
    QString toolTip = {};
    const char *in = nullptr;    // the frame that holds it; the window when null
    const char *buddy = nullptr; // a label's field, which takes its name from the label
    QString description = {};
};

// The controls of one window, made from its table by the one helper that every screen uses.
class Controls {
public:
    Controls(QWidget *window, std::initializer_list<Control> table);

    template <typename T> T *get(const char *name) const {
        return static_cast<T *>(made_.value(QLatin1String(name)));
    }

private:
    QHash<QString, QWidget *> made_;
};

// "MS Sans Serif", the font the screens were laid out with, is missing on most systems; its
// metric twin stands in.
inline QFont sansSerif(double points, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The red titles of the calibration and parameters screens.
inline QFont titleFont(bool bold) {
    return sansSerif(13.5, bold);
}

// The small dialog font of that layout, which controls without a font of their own use.
inline QFont dialogFont() {
    return sansSerif(8);
}

// Qt's own dialogs and message boxes start with it too. A desktop's theme may set its own
// application font later (qt6ct does, once the event loop runs), so the screens do not rely on
// this: each holds the dialog font itself, and their captions keep the room they are laid out in.
inline void useDialogFont() {
    QApplication::setFont(dialogFont());
}

inline void paintRed(QLabel *label) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(p);
}
