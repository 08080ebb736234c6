#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QStringList>

// A label as the screens lay them out: opaque, caption at its top-left corner.
inline QLabel *makeLabel(const QString &name, const QString &caption, QRect place,
                         QWidget *parent) {
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(true);
    return label;
}

// The red title font of the calibration and parameters screens; "MS Sans Serif" is not found on
// most systems, so its metric twin stands in.
inline QFont titleFont(bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial")});
    font.setPointSizeF(13.5);
    font.setBold(bold);
    return font;
}

inline void paintRed(QLabel *label) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(p);
}
