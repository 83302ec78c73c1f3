/*
 * Makes a long list's rows in small steps from the event loop. Scrolling, a change of scroll range
 * or a viewport resize asks for a step; after each one the position of the made end decides
 * whether another follows. New rows that alter the range come back through the same signals, where
 * a view pinned to the end is moved to the new end. follow() needs the list's parents in place,
 * since it connects only to the scroll areas it finds above the list.
 */
#include "ui/kit/row_filler.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

RowFiller::RowFiller(QWidget *list, Parts parts) : QObject(list), list_(list), parts_(std::move(parts)) {}

const QAbstractScrollArea *RowFiller::nearestArea(const QWidget *list) {
    for (QWidget *w = list->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) return area;
    return nullptr;
}

// With a 600 px viewport, steps go on until the made rows end at 1200; scrolling down by 100
// brings that end to 1100, so more are wanted.
bool RowFiller::wantsMore() const {
    if (!parts_.filling() || !list_->isVisible()) return false;
    const QAbstractScrollArea *area = nearestArea(list_);
    if (!area) return true; // nothing scrolls it: all of it shows
    // Made up to a screen below the view, so the next scroll finds rows.
    return parts_.madeEnd(area->viewport()) < 2 * area->viewport()->height();
}

void RowFiller::schedule() {
    if (scheduled_ || !parts_.filling()) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the step, so that a request raised while rows are being made can queue
        // the next turn.
        scheduled_ = false;
        // One step of a few milliseconds' rows per turn: paints and input come between.
        parts_.step();
        if (wantsMore()) schedule();
    });
}

void RowFiller::follow() {
    for (QWidget *w = list_->parentWidget(); w; w = w->parentWidget()) {
        auto *scroll = qobject_cast<QAbstractScrollArea *>(w);
        if (!scroll || followed_.contains(scroll)) continue;
        const bool nearest = followed_.isEmpty();
        followed_ << scroll;
        QScrollBar *bar = scroll->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, &RowFiller::schedule);
        connect(bar, &QScrollBar::rangeChanged, this, &RowFiller::schedule);
        scroll->viewport()->installEventFilter(this);
        if (!nearest) continue;
        // While rows are missing, each move sets or clears the pin; afterwards a move can only
        // clear it. A range that grows under an unmoved view sends no valueChanged, so the pin
        // still holds when rangeChanged arrives.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (parts_.filling())
                pinnedToEnd_ = value > 0 && value == bar->maximum();
            else if (value != bar->maximum())
                pinnedToEnd_ = false;
        });
        connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
            if (!pinnedToEnd_) return;
            bar->setValue(bar->maximum());
            // The last rows' layout may change the length once more.
            if (!parts_.filling())
                QTimer::singleShot(0, this, [this] { pinnedToEnd_ = pinnedToEnd_ && parts_.filling(); });
        });
    }
}

bool RowFiller::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) schedule();
    return QObject::eventFilter(watched, event);
}
