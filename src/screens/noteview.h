// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

// A static note: a page drawn in advance, shown at its own size from its top-left corner on a
// white ground. What does not fit in the view's area is cut off.
//
// The page is a picture made from its SVG source when the program is built, at one and at two
// device pixels a unit. It is read each time the view paints, which is seldom (the window keeps
// what was painted), so that the program holds no copy of it in between.
class NoteView : public QWidget {
    Q_OBJECT

public:
    // page: the picture's resource path without ".png"; "@2x.png" names the sharper one.
    NoteView(const QString &page, bool framed, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString page_;
    bool framed_;
};
