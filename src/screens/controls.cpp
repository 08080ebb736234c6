// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/controls.h"

#include "screens/calibrationbar.h"
#include "screens/fieldedit.h"
#include "screens/noteview.h"
#include "surface/twips.h"
#include "screens/wrapbutton.h"

#include <QGroupBox>
#include <QPushButton>

#include <map>

namespace {

// Creates the bare widget for one table row, with its parent, caption and the traits of its kind;
// the constructor below adds name, geometry, accessible texts and tab order, which are common to
// all kinds. The parent owns the widget.
QWidget *make(const Control &c, QWidget *parent) {
    switch (c.kind) {
    case Control::Label:
    case Control::OpaqueLabel: {
        auto *label = new QLabel(c.text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setAutoFillBackground(c.kind == Control::OpaqueLabel);
        return label;
    }
    case Control::Field:
        return new FieldEdit(c.text, parent);
    case Control::Button:
    case Control::WrapButton: {
        QPushButton *button = c.kind == Control::Button ? new QPushButton(c.text, parent)
                                                        : new WrapButton(c.text, parent);
        // Inside a QDialog a push button is auto-default from the start, and Enter could press it
        // from another control.
        button->setAutoDefault(false);
        return button;
    }
    case Control::Frame:
        return new QGroupBox(c.text, parent);
    case Control::ScrollBar:
        return new CalibrationBar(parent);
    case Control::Note:
    case Control::FramedNote:
        return new NoteView(c.text, c.kind == Control::FramedNote, parent);
    }
    return nullptr;
}

} // namespace

// Works in three passes: make the widgets, tie labels to their buddies, then chain the tab order.
// made_ only looks widgets up by name; if a name is repeated, the later widget is the one found.
Controls::Controls(QWidget *window, std::initializer_list<Control> table) {
    std::map<int, QWidget *> tabOrder;
    for (const Control &c : table) {
        // The holder is looked up among the widgets already made, so a frame's row must precede
        // the rows of its contents.
        QWidget *parent = c.in != nullptr ? made_.value(QLatin1String(c.in)) : window;
        QWidget *w = make(c, parent);
        w->setObjectName(QLatin1String(c.name));
        w->setGeometry(twipsRect(c.twips.x(), c.twips.y(), c.twips.width(), c.twips.height()));
        if (!c.accessibleName.isEmpty())
            w->setAccessibleName(c.accessibleName);
        if (!c.description.isEmpty())
            w->setAccessibleDescription(c.description);
        if (!c.toolTip.isEmpty())
            w->setToolTip(c.toolTip);
        // The map sorts by index whatever the table order: rows with 2, 0, 1 are chained 0, 1, 2.
        // Of two rows with the same index, only the later joins the chain.
        if (c.tabIndex >= 0)
            tabOrder[c.tabIndex] = w;
        made_.insert(w->objectName(), w);
    }
    // A second pass, because a label may stand in the table before its field.
    for (const Control &c : table) {
        if (c.buddy != nullptr)
            get<QLabel>(c.name)->setBuddy(made_.value(QLatin1String(c.buddy)));
    }
    QWidget *previous = nullptr;
    for (const auto &[index, w] : tabOrder) {
        if (previous != nullptr)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}
