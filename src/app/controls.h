#pragma once

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QStringList>

// A label as the screens lay them out, caption at its top-left corner. On a screen that draws,
// labels are opaque: the drawing does not show through them.
inline QLabel *makeLabel(const QString &name, const QString &caption, QRect place, QWidget *parent,
                         bool opaque = false) {
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(opaque);
    return label;
}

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

// Controls without a font of their own use the small dialog font of that layout; wider desktop
// fonts would cut the captions short.
inline void useDialogFont() {
    QApplication::setFont(sansSerif(8));
}

inline void paintRed(QLabel *label) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(p);
}
