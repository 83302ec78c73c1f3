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

class QWidget;

class RowFiller : public QObject {
public:
    struct Parts {
        std::function<bool()> filling;  // rows are still to be made
        // Where the made rows end, in the viewport's coordinates; anything
        // below 0 when that is not known yet (a step measures it).
        std::function<int(const QWidget *viewport)> madeEnd;
        std::function<void()> step;     // makes one turn's rows
    };
    // While the view stands more than a screen past the made rows (a jump to
    // the end), it shows none of them and the user waits: a table's step makes
    // up to this many rows, for this long. Showing its rows costs about twice
    // the making, so such a turn stays under 50 ms, and a jump over thousands of
    // rows takes a few dozen turns rather than hundreds. (A card's rows cost
    // more to show: it keeps its step.)
    static constexpr int kBehindRows = 400;
    static constexpr int kBehindMs = 10;

    RowFiller(QWidget *list, Parts parts);

    bool wantsMore() const;
    bool behind() const;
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
