// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/access.h"

#include "screens/calibrationbar.h"
#include "screens/lineeditaccess.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

// The calibration bar: its value is the ratio it sets, its value text the ratio as the screen's
// value box writes it ("0,55"). Orca speaks a value as Python writes a number ("0.55") unless the
// object has a "valuetext" attribute; Qt's bridge exports attributes from Qt 6.8.
//
// Before Qt 6.8 the bar is a spin button to a reader, with its value text as its text: it is
// stepped as one, by the arrow keys, and for a spin button Orca speaks the text it shows before
// its own form of the number, on the focus and on every change.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
constexpr QAccessible::Role kBarRole = QAccessible::ScrollBar;
#else
constexpr QAccessible::Role kBarRole = QAccessible::SpinBox;
#endif

class BarAccessible : public QAccessibleWidget,
                      public QAccessibleValueInterface,
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
                      public QAccessibleAttributesInterface
#else
                      public QAccessibleTextInterface
#endif
{
public:
    explicit BarAccessible(CalibrationBar *bar) : QAccessibleWidget(bar, kBarRole) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return bar()->shownText();
        return QAccessibleWidget::text(t);
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (t == QAccessible::AttributesInterface)
            return static_cast<QAccessibleAttributesInterface *>(this);
#else
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
#endif
        return QAccessibleWidget::interface_cast(t);
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QList<QAccessible::Attribute> attributeKeys() const override {
        return {QAccessible::Attribute::Custom};
    }
    QVariant attributeValue(QAccessible::Attribute key) const override {
        if (key != QAccessible::Attribute::Custom)
            return {};
        return QVariant::fromValue(QHash<QString, QString>{
            { QStringLiteral("valuetext"),
              bar()->shownText() }});
    }
#else
    // The value text, read only, without a selection, the caret after its last character.
    QString text(int start, int end) const override {
        return bar()->shownText().mid(start, end - start);
    }
    int characterCount() const override {
        return int(bar()->shownText().size());
    }
    int cursorPosition() const override {
        return characterCount();
    }
    void setCursorPosition(int) override {}
    void selection(int, int *start, int *end) const override {
        *start = *end = 0;
    }
    int selectionCount() const override {
        return 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override {
        return {};
    }
    int offsetAtPoint(const QPoint &) const override {
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
#endif

    QVariant currentValue() const override {
        return bar()->shownValue();
    }
    void setCurrentValue(const QVariant &value) override {
        bar()->setValue(bar()->positionOf(value.toDouble()));
    }
    // The screen may show a value below the bar's first step before the bar is moved.
    QVariant minimumValue() const override {
        return std::min(bar()->valueAt(bar()->minimum()), bar()->shownValue());
    }
    QVariant maximumValue() const override {
        return bar()->valueAt(bar()->maximum());
    }
    QVariant minimumStepSize() const override {
        return bar()->step();
    }

private:
    CalibrationBar *bar() const {
        return static_cast<CalibrationBar *>(widget());
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object) {
    if (className == QLatin1String("CalibrationBar"))
        return new BarAccessible(static_cast<CalibrationBar *>(object));
    // The picture a screen draws, not an empty panel; its name and description come from the
    // screen.
    // Every text box, the fields and those of Qt's dialogs alike.
    if (className == QLatin1String("QLineEdit"))
        return new LineEditAccessible(static_cast<QLineEdit *>(object));
    // A screen is a window with its title to a reader, not a panel.
    if (className == QLatin1String("QWidget")) {
        auto *w = static_cast<QWidget *>(object);
        if (w->isWindow() && qobject_cast<QDialog *>(w) == nullptr)
            return new QAccessibleWidget(w, QAccessible::Window);
        return nullptr;
    }
    if (className == QLatin1String("NoteView"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    if (className == QLatin1String("Announcer"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    if (className == QLatin1String("SurfaceWidget"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    return nullptr;
}

// What a text box tells of its selection and caret before it tells that it has the focus, as
// Tab selects its text: Qt sends them in that order, and Orca reads the text for the selection
// and again for the focus. The box's focus tells both.
QAccessible::UpdateHandler qtUpdate = nullptr;
QPointer<QObject> focusTold;

void update(QAccessibleEvent *event) {
    switch (event->type()) {
    case QAccessible::Focus:
        focusTold = event->object();
        break;
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextCaretMoved:
        // and a box that lost the focus has nothing to tell of its selection.
        if (auto *box = qobject_cast<QLineEdit *>(event->object());
            box != nullptr && (box != focusTold.data() || !box->hasFocus()))
            return;
        break;
    default:
        break;
    }
    if (qtUpdate != nullptr) {
        qtUpdate(event);
        return;
    }
    // Without another handler, Qt hands the event to the platform's bridge itself.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(update);
}

} // namespace

void installAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        qtUpdate = QAccessible::installUpdateHandler(update);
        return true;
    }();
    Q_UNUSED(installed);
}

EnterPressesButton::EnterPressesButton(QObject *parent) : QObject(parent) {}

bool EnterPressesButton::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    auto *button = qobject_cast<QPushButton *>(watched);
    if (modifiers != Qt::NoModifier || button == nullptr || !button->hasFocus() ||
        !button->isEnabled() || qobject_cast<QDialog *>(button->window()) != nullptr)
        return false;
    // Held down, the key presses the button once, as Space does.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}
