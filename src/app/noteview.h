#pragma once

#include <QSvgRenderer>
#include <QWidget>

// A static note: a page drawn in advance, shown at its own size from its top-left corner on a
// white ground. What does not fit in the view's area is cut off.
class NoteView : public QWidget {
    Q_OBJECT

public:
    NoteView(const QString &resource, bool framed, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer renderer_;
    bool framed_;
};
