#include "ui/lists/pane_choice.h"

#include "data/reader.h"
#include "ui/kit/action_area.h"
#include "ui/lists/split_view.h"

PaneChoice::PaneChoice(QObject *parent) : QObject(parent) {}

PaneChoice::~PaneChoice() = default;

void PaneChoice::setLists(const QList<ReaderBase *> &lists) {
    QList<QPointer<ReaderBase>> next;
    for (ReaderBase *r : lists) next << QPointer<ReaderBase>(r);
    if (next == lists_) return;
    lists_ = next;
    // Another list is the user's choice of view: no success of before moves the pane.
    successAt_.reset();
}

void PaneChoice::choose(const QString &id) {
    chosen_ = id;
    free_ = false;
    if (shown_ != id) {
        shown_ = id;
        seen_ = false;
        gone_ = false;
    }
    emit changed();
}

void PaneChoice::close() {
    chosen_.reset();
    shown_.clear();
    seen_ = gone_ = false;
    free_ = true;
    emit changed();
}

void PaneChoice::followList() {
    free_ = true;
    emit changed();
}

void PaneChoice::watch(Detail *detail) {
    if (ActionArea *area = ActionArea::of(detail)) connect(area, &ActionArea::succeeded, this, &PaneChoice::succeeded);
}

void PaneChoice::succeeded() {
    successAt_ = readsStarted();
    successClock_.start();
    emit changed();
}

bool PaneChoice::movesOn() const { return successAt_ && successClock_.elapsed() < kMoveWithinMs; }

int PaneChoice::readsStarted() const {
    int n = 0;
    for (const auto &r : lists_)
        if (r) n += r->runs();
    return n;
}

bool PaneChoice::listsRead() const {
    if (!successAt_) return false;
    // Without readers to follow, the next list is the one after the success.
    if (lists_.isEmpty()) return true;
    for (const auto &r : lists_)
        if (r && r->running()) return false;
    return readsStarted() > *successAt_;
}

QString PaneChoice::pick(const QStringList &ids) const {
    if (free()) {
        if (chosen_ && ids.contains(*chosen_)) return *chosen_;
        return ids.value(0);
    }
    if (ids.contains(shown_)) return shown_;
    // Right after the user's own success the record that left gives way.
    if (movesOn() && seen_) return ids.value(0);
    return shown_;
}

QString PaneChoice::follow(const QStringList &ids) {
    const bool wasFree = free();
    const QString next = pick(ids);
    const bool moved = next != shown_;
    if (moved) {
        shown_ = next;
        seen_ = false;
    }
    free_ = false;
    const bool listed = !next.isEmpty() && ids.contains(next);
    seen_ = seen_ || listed;
    // A success ends with the move it made, or with a list read after it. A free
    // choice (the pane closed after a delete) is no move: the list may still
    // hold what the success took away.
    if (successAt_ && ((moved && !wasFree && !next.isEmpty()) || listsRead() || !movesOn())) successAt_.reset();
    const bool wasGone = gone_;
    gone_ = seen_ && !listed;
    if (gone_ && !wasGone && readAgain_) readAgain_(shown_);
    return shown_;
}
