// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/lineeditaccess.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

// Answers an assistive client's questions about a QLineEdit by asking the widget afresh at each
// call, since no copy of the text, caret or selection is kept here. A client reaches the text and
// editing methods through interface_cast(). What is read out goes through shown(), so a password
// stays empty, while insertions and deletions end in replaceText(), which leaves a read-only box
// alone.
LineEditAccessible::LineEditAccessible(QLineEdit *edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {}

// The constructor takes nothing but a QLineEdit, so the cast needs no check at run time.
QLineEdit *LineEditAccessible::edit() const {
    return static_cast<QLineEdit *>(widget());
}

// Text, character count and character boxes all come from here, so they agree with each other: for
// a password the count is 0 and no character has a box.
QString LineEditAccessible::shown() const {
    return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : QString();
}

QAccessible::State LineEditAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !edit()->isReadOnly();
    s.readOnly = edit()->isReadOnly();
    s.selectableText = true;
    // Every echo mode but Normal counts as a password, the same test by which shown() withholds
    // the text.
    s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
    return s;
}

QString LineEditAccessible::text(QAccessible::Text t) const {
    // Only the value is answered here; the name, description and the rest come from the base
    // class.
    if (t == QAccessible::Value)
        return shown();
    return QAccessibleWidget::text(t);
}

void LineEditAccessible::setText(QAccessible::Text t, const QString &text) {
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // QLineEdit::setText() writes into a read-only box too, so the check has to be made here.
    if (!edit()->isReadOnly())
        edit()->setText(text);
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
LineEditAccessible::relations(QAccessible::Relation match) const {
    if (edit()->accessibleName().isEmpty())
        return QAccessibleWidget::relations(match);
    // The label bit is taken out of the request and the other relations still pass. A request for
    // labels alone leaves 0, and the answer is then an empty list.
    const auto without = QAccessible::Relation(match & ~QAccessible::Label);
    return without == 0 ? QList<QPair<QAccessibleInterface *, QAccessible::Relation>>()
                        : QAccessibleWidget::relations(without);
}

void *LineEditAccessible::interface_cast(QAccessible::InterfaceType t) {
    // The result is a bare void pointer, so each cast must first pick the matching base: with
    // several bases, their addresses within the object differ.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

void LineEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const {
    *startOffset = *endOffset = 0;
    // A line edit has one selection at most, index 0; any other index, or no selection, reports 0
    // to 0.
    if (selectionIndex != 0 || !edit()->hasSelectedText())
        return;
    *startOffset = edit()->selectionStart();
    *endOffset = edit()->selectionEnd();
}

int LineEditAccessible::selectionCount() const {
    return edit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        edit()->deselect();
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    // QLineEdit wants a start and a length: offsets 2 to 5 become start 2, length 3.
    if (selectionIndex == 0)
        edit()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::cursorPosition() const {
    return edit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position) {
    edit()->setCursorPosition(position);
}

QString LineEditAccessible::text(int startOffset, int endOffset) const {
    // A reversed range would give mid() a negative length, and -1 there means everything up to the
    // end.
    if (startOffset > endOffset)
        return QString();
    return shown().mid(startOffset, endOffset - startOffset);
}

// An offset of -2 stands for the caret's.
QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const {
    return QAccessibleTextInterface::textBeforeOffset(offset == -2 ? cursorPosition() : offset,
                                                      boundaryType, startOffset, endOffset);
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const {
    return QAccessibleTextInterface::textAfterOffset(offset == -2 ? cursorPosition() : offset,
                                                     boundaryType, startOffset, endOffset);
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const {
    return QAccessibleTextInterface::textAtOffset(offset == -2 ? cursorPosition() : offset,
                                                  boundaryType, startOffset, endOffset);
}

int LineEditAccessible::characterCount() const {
    return static_cast<int>(shown().size());
}

// The character's box on the screen, from where the text starts in the box: the fields are
// short and never scroll their text.
QRect LineEditAccessible::characterRect(int offset) const {
    const QString text = shown();
    // The offset just past the last character has no box: "20" has them at 0 and 1 only.
    if (offset < 0 || offset >= text.size())
        return QRect();
    QStyleOptionFrame option;
    option.initFrom(edit());
    const QRect contents =
        edit()->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit()) -
        edit()->textMargins();
    const QFontMetrics metrics(edit()->font());
    // The character starts where the text before it ends: for offset 1 in "20", the width of "2".
    const int x = metrics.horizontalAdvance(text.left(offset));
    const int width = metrics.horizontalAdvance(text.mid(offset, 1));
    const QRect box(contents.left() + 2 + x,
                    contents.top() + (contents.height() - metrics.height()) / 2, width,
                    metrics.height());
    return QRect(edit()->mapToGlobal(box.topLeft()), box.size());
}

int LineEditAccessible::offsetAtPoint(const QPoint &point) const {
    const QPoint local = edit()->mapFromGlobal(point);
    // cursorPositionAt() would find a nearby position even for a point outside the box, hence the
    // test first.
    if (!edit()->rect().contains(local))
        return -1;
    return edit()->cursorPositionAt(local);
}

void LineEditAccessible::scrollToSubstring(int startIndex, int) {
    // Moving the caret is what brings the place into view, so the user's caret moves along and a
    // selection is dropped.
    edit()->setCursorPosition(startIndex);
}

// A field's text has no attributes of its own, and that holds from its first character to its
// last.
QString LineEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const {
    const int count = characterCount();
    // An offset equal to the count is accepted, being the caret after the last character: in "20",
    // offsets 0 to 2 all report the run 0 to 2.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = 0;
    *endOffset = count;
    return QString();
}

void LineEditAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void LineEditAccessible::insertText(int offset, const QString &text) {
    replaceText(offset, offset, text);
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString &text) {
    if (edit()->isReadOnly())
        return;
    QString t = edit()->text();
    // The end offset is exclusive: on "145", replacing 1 to 2 with "0" gives "105". An insertion
    // is the same with an empty range, a deletion with empty text.
    t.replace(startOffset, endOffset - startOffset, text);
    // Setting the whole text puts the caret at the end and clears the undo history.
    edit()->setText(t);
}
