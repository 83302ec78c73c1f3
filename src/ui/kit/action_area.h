#pragma once
// The area a user's action was started in hears that it went through. A split
// view's pane moves on to the next record only right after the user's own
// success in it, so its Detail marks itself; attempt() and the form sheet tell
// the nearest area of the widget that started the action.
#include <QObject>

class QWidget;

class ActionArea : public QObject {
    Q_OBJECT
public:
    // Marks `widget`'s subtree; the area goes with the widget.
    static ActionArea *mark(QWidget *widget);
    // The nearest area above `widget` (the widget itself counts), or null.
    static ActionArea *of(const QWidget *widget);

    void tellSucceeded() { emit succeeded(); }

signals:
    // A user action started inside the area had its answer: it was done.
    void succeeded();

private:
    using QObject::QObject;
};
