#pragma once
// The making of a long list's rows as its scroll area comes near them, shared
// by the list card and the table: one step a turn while the made part ends
// within a screen below the view of the nearest scroll area (every step when
// nothing scrolls the list), and a view at the list's end stays there while
// rows come.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractScrollArea;
class QWidget;

class RowFiller : public QObject {
public:
    struct Parts {
        std::function<bool()> filling; // rows are still to be made
        // Where the rows still to make near the view begin, in the viewport's
        // coordinates; anything below 0 when that is not known yet (a step
        // measures it).
        std::function<int(const QWidget *viewport)> madeEnd;
        std::function<void()> step; // makes one turn's rows
    };
    RowFiller(QWidget *list, Parts parts);

    // The scroll area that scrolls the list, if any.
    static const QAbstractScrollArea *nearestArea(const QWidget *list);

    bool wantsMore() const;
    // A step on the next turn, once however often it is asked.
    void schedule();
    // Follows the scroll areas around the list (again after it moved into others).
    void follow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *list_;
    Parts parts_;
    bool scheduled_ = false;
    // The view was at the end of the list while rows were still to come: it
    // stays there as they arrive and the length becomes exact.
    bool pinnedToEnd_ = false;
    QList<QPointer<QWidget>> followed_;
};
