#include "ui/kit/card.h"
#include "ui/kit/row_filler.h"

#include "ui/kit/layout.h"
#include "ui/kit/surface.h"
#include "ui/scaffold/theme_apply.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QHash>
#include <QPaintEvent>
#include <QTimer>

ZdCard::ZdCard(QWidget *child, QMargins padding, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent), child_(child) {
    radius_ = 12;
    setAccessibleRole(onTap ? QAccessible::Button : QAccessible::Grouping);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setOnTap(std::move(onTap));
}

void ZdCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = ZdContext::c(this);
    const QPainterPath shape = surfaceShape(rect(), radius_);
    p.fillPath(shape, z.surface);
    paintStates(p, z.ink);
    p.strokePath(shape, QPen(z.line, 1));
}

namespace {
// A chunk's layout keeps its heights at the last few widths it was asked at.
// A box layout keeps one, and a scroll area asks at its width with and without
// the scroll bar in turn, so every pass would ask every row of the list again.
class RowChunkLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    int heightForWidth(int w) const override { return at(w).height; }
    int minimumHeightForWidth(int w) const override { return at(w).minimum; }
    void invalidate() override {
        known_.clear();
        QVBoxLayout::invalidate();
    }

private:
    struct Heights {
        int width, height, minimum;
    };
    const Heights &at(int w) const {
        for (const Heights &h : known_)
            if (h.width == w) return h;
        if (known_.size() >= 4) known_.removeFirst();
        // The box layout's minimum asks its height through the override
        // again: that finds the height already kept.
        known_.append({w, QVBoxLayout::heightForWidth(w), -1});
        const int minimum = QVBoxLayout::minimumHeightForWidth(w);
        known_.last().minimum = minimum;
        return known_.last();
    }
    mutable QList<Heights> known_;
};

// A chunk of rows: laid out like the card's own column, so that the gaps
// between rows (where the dividers are painted) are the same inside and
// between chunks.
QWidget *newRowChunk() {
    auto *chunk = new QWidget;
    auto *col = new RowChunkLayout(chunk);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    return chunk;
}

QBoxLayout *rowsOf(QWidget *chunk) { return static_cast<QBoxLayout *>(chunk->layout()); }
} // namespace

ListCard::ListCard(const QList<QWidget *> &rows, QWidget *parent) : ZdCard(nullptr, QMargins(0, 1, 0, 1), {}, parent) {
    box_ = new QWidget;
    col_ = new QVBoxLayout(box_);
    col_->setContentsMargins(0, 0, 0, 0);
    col_->setSpacing(1); // the dividers are painted in the gaps
    layout()->addWidget(box_);
    filler_ = new RowFiller(
        this, {[this] { return filling(); }, [this](const QWidget *v) { return madeEnd(v); }, [this] { fillStep(); }});
    putRows(rows);
}

ListCard::ListCard(RowMaker rows, QWidget *parent) : ListCard(QList<QWidget *>{}, parent) { setRows(std::move(rows)); }

void ListCard::setRows(RowMaker rows) {
    const int before = int(rows_.size());
    if (!rows.make || rows.count <= kAllAtOnce) {
        // A short list is made whole, as a list of rows.
        maker_ = RowMaker();
        QList<QWidget *> made;
        for (int i = 0; rows.make && i < rows.count; ++i) made << rows.make(i);
        putRows(made);
        placeRest();
        return;
    }
    maker_ = std::move(rows);
    QList<QWidget *> made;
    const int now = qMin(maker_.count, qMax(before, kFirstRows));
    for (int i = 0; i < now; ++i) made << maker_.make(i);
    next_ = now;
    putRows(made);
    madeAtWidth_ = -1;
    placeRest();
    filler_->schedule();
}

void ListCard::setRows(const QList<QWidget *> &given) {
    maker_ = RowMaker();
    putRows(given);
    placeRest();
}

// The next rows go into one new chunk, built hidden and shown once; making
// stops early when the time given is up.
void ListCard::makeUpTo(int count, qint64 untilMs) {
    QElapsedTimer clock;
    clock.start();
    QWidget *chunk = nullptr;
    for (; next_ < count && next_ < maker_.count && (untilMs < 0 || clock.elapsed() < untilMs); ++next_) {
        QWidget *r = maker_.make(next_);
        if (!r) continue;
        if (!chunk) chunk = newRowChunk();
        rowsOf(chunk)->addWidget(r);
        rows_ << r;
    }
    if (!chunk) return;
    col_->insertWidget(col_->count() - (rest_ ? 1 : 0), chunk);
    chunks_ << chunk;
    if (isVisible()) chunk->show();
    madeHeight_ += heightAtWidth(chunk, box_->width()) + col_->spacing();
}

// The rows not made yet are a space of their likely height, so that the
// scroll bar shows the list's length and the place the user scrolls to exists.
void ListCard::placeRest() {
    const int left = maker_.make ? maker_.count - next_ : 0;
    if (left <= 0) {
        if (rest_) {
            col_->removeWidget(rest_);
            rest_->deleteLater();
            rest_ = nullptr;
        }
        return;
    }
    if (!rest_) {
        rest_ = new QWidget(box_);
        rest_->setObjectName(QStringLiteral("zdRowsToCome"));
        col_->addWidget(rest_);
        if (isVisible()) rest_->show();
    }
    if (madeAtWidth_ != box_->width()) {
        // A chunk's layout keeps its height at the width it was last laid
        // out at, so after a resize this asks no row again.
        madeAtWidth_ = box_->width();
        madeHeight_ = 0;
        for (QWidget *chunk : std::as_const(chunks_))
            madeHeight_ += heightAtWidth(chunk, madeAtWidth_) + col_->spacing();
    }
    const int each = rows_.isEmpty() ? 56 : qMax(1, madeHeight_ / int(rows_.size()));
    rest_->setFixedHeight(int(qMin<qint64>(qint64(each) * left, QWIDGETSIZE_MAX / 2)));
}

// Where the made rows end in `viewport`; not known after a resize until placeRest measures them.
int ListCard::madeEnd(const QWidget *viewport) const {
    if (madeAtWidth_ != box_->width()) return -1;
    return box_->mapTo(viewport, QPoint(0, 0)).y() + madeHeight_;
}

void ListCard::fillStep() {
    placeRest();
    if (filler_->wantsMore()) makeUpTo(next_ + kRowsPerTurn, kMakeMsPerTurn);
    placeRest();
}

void ListCard::showEvent(QShowEvent *e) {
    ZdCard::showEvent(e);
    if (!maker_.make) return;
    filler_->follow();
    filler_->schedule();
}

void ListCard::resizeEvent(QResizeEvent *e) {
    ZdCard::resizeEvent(e);
    filler_->schedule();
}

void ListCard::putRows(const QList<QWidget *> &given) {
    QList<QWidget *> rows = given;
    rows.removeAll(nullptr);
    // Rows taken into another card are no longer this one's.
    rows_.removeIf([this](QWidget *r) { return !r->parentWidget() || r->parentWidget()->parentWidget() != box_; });
    if (rows == rows_) return;
    // Each row stays in its chunk where the new order allows; a new row, or
    // one that moved before rows of an earlier chunk, joins the chunk of the
    // row before it, or a new chunk when that one is full.
    struct Slot {
        QWidget *chunk = nullptr; // null: a new chunk
        QList<QWidget *> rows;
    };
    QList<Slot> places;
    QHash<QWidget *, int> slotOf;
    for (QWidget *chunk : std::as_const(chunks_)) {
        slotOf.insert(chunk, int(places.size()));
        places.append(Slot{chunk, {}});
        while (QLayoutItem *item = rowsOf(chunk)->takeAt(0)) delete item;
    }
    int at = -1;
    for (QWidget *r : std::as_const(rows)) {
        const int own = r->parentWidget() ? slotOf.value(r->parentWidget(), -1) : -1;
        if (own >= 0 && own >= at) {
            at = own;
        } else if (at < 0 || places[at].rows.size() >= kRowsPerTurn) {
            places.insert(++at, Slot{});
            for (auto it = slotOf.begin(); it != slotOf.end(); ++it)
                if (it.value() >= at) ++it.value();
        }
        places[at].rows << r;
    }
    while (QLayoutItem *item = col_->takeAt(0)) delete item;
    chunks_.clear();
    QList<QWidget *> toShow;
    for (Slot &slot : places) {
        if (slot.rows.isEmpty()) {
            // Left with rows the caller took out only: kept, hidden, for the caller.
            slot.chunk->hide();
            if (slot.chunk->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty()) slot.chunk->deleteLater();
            continue;
        }
        const bool fresh = !slot.chunk;
        if (fresh) slot.chunk = newRowChunk();
        for (QWidget *r : std::as_const(slot.rows)) {
            // Taken out above: adding it again needs no search of the layout.
            if (r->parentWidget() == slot.chunk) r->setAttribute(Qt::WA_LaidOut, false);
            rowsOf(slot.chunk)->addWidget(r);
        }
        if (!fresh) slot.chunk->setAttribute(Qt::WA_LaidOut, false);
        col_->addWidget(slot.chunk);
        chunks_ << slot.chunk;
        if (fresh) toShow << slot.chunk;
    }
    if (rest_) {
        rest_->setAttribute(Qt::WA_LaidOut, false);
        col_->addWidget(rest_);
    }
    rows_ = rows;
    madeAtWidth_ = -1;
    // Shown now, not on the next turn, like the rest of the card; a new chunk
    // once with all its rows.
    if (isVisible()) {
        for (QWidget *chunk : std::as_const(toShow)) chunk->show();
        for (QWidget *r : std::as_const(rows_))
            if (r->isHidden()) r->show();
    }
    update();
}

void ListCard::paintEvent(QPaintEvent *e) {
    ZdCard::paintEvent(e);
    QPainter p(this);
    const QColor line = ZdContext::c(this).line;
    const QRect dirty = e->rect();
    const int boxTop = box_->y();
    bool first = true;
    // A divider above every row but the first, in the chunks that the paint reaches.
    for (QWidget *chunk : std::as_const(chunks_)) {
        const QRect g = chunk->geometry().translated(0, boxTop);
        if (g.bottom() + 1 < dirty.top() || g.top() - 1 > dirty.bottom()) {
            first = false;
            continue;
        }
        QBoxLayout *rows = rowsOf(chunk);
        for (int i = 0; i < rows->count(); ++i) {
            QWidget *r = rows->itemAt(i)->widget();
            if (!r) continue;
            if (!first) p.fillRect(QRect(0, g.top() + r->y() - 1, width(), 1), line);
            first = false;
        }
    }
}

ActionCard::ActionCard(QWidget *content, Two *actions, QWidget *parent)
    : QWidget(parent), content_(content), actions_(actions) {
    auto *inner = new QWidget;
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, inner);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    contentBox_ = new QWidget(inner);
    auto *cl = new QVBoxLayout(contentBox_);
    cl->setContentsMargins(0, 0, 0, 0);
    if (content) cl->addWidget(content);
    actionsBox_ = new QWidget(inner);
    auto *al = new QVBoxLayout(actionsBox_);
    al->setContentsMargins(0, 0, 0, 0);
    if (actions) al->addWidget(actions);
    auto *card = new ZdCard(inner, QMargins(), {}, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    arrange(false);
}

void ActionCard::arrange(bool beside) {
    beside_ = beside;
    layout_->removeWidget(contentBox_);
    layout_->removeWidget(actionsBox_);
    if (beside) {
        layout_->setDirection(QBoxLayout::LeftToRight);
        contentBox_->layout()->setContentsMargins(16, 14, 16, 16);
        actionsBox_->layout()->setContentsMargins(0, 0, 16, 0);
        actionsBox_->setFixedWidth(kActionsWidth + 16);
        layout_->addWidget(contentBox_, 1);
        layout_->addWidget(actionsBox_, 0, Qt::AlignVCenter);
    } else {
        layout_->setDirection(QBoxLayout::TopToBottom);
        contentBox_->layout()->setContentsMargins(16, 14, 16, 12);
        actionsBox_->layout()->setContentsMargins(16, 0, 16, 16);
        actionsBox_->setMinimumWidth(0);
        actionsBox_->setMaximumWidth(QWIDGETSIZE_MAX);
        layout_->addWidget(contentBox_);
        layout_->addWidget(actionsBox_);
    }
    updateGeometry();
}

void ActionCard::resizeEvent(QResizeEvent *e) {
    const bool beside = width() >= kBreak;
    if (beside != beside_) arrange(beside);
    QWidget::resizeEvent(e);
}
