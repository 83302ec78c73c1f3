#include "ui/kit/card.h"

#include "ui/kit/layout.h"
#include "ui/scaffold/theme_apply.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

ZdCard::ZdCard(QWidget *child, QMargins padding, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent), child_(child) {
    radius_ = 12;
    setAccessibleRole(onTap ? QAccessible::Button : QAccessible::Grouping);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setOnTap(std::move(onTap));
}

void ZdCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = ZdContext::c(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    p.fillPath(shape, z.surface);
    paintStates(p, z.ink);
    p.strokePath(shape, QPen(z.line, 1));
}

ListCard::ListCard(const QList<QWidget *> &rows, QWidget *parent) : ZdCard(nullptr, QMargins(0, 1, 0, 1), {}, parent) {
    box_ = new QWidget;
    col_ = new QVBoxLayout(box_);
    col_->setContentsMargins(0, 0, 0, 0);
    col_->setSpacing(1); // the dividers are painted in the gaps
    layout()->addWidget(box_);
    for (QWidget *r : rows) {
        if (!r)
            continue;
        rows_ << r;
        col_->addWidget(r);
    }
}

namespace {
// A row's height in the card at a width, as its layout will give it.
int rowHeight(const QWidget *row, int width) { return qMax(heightAtWidth(row, width), row->minimumHeight()); }
} // namespace

ListCard::ListCard(RowMaker rows, QWidget *parent) : ListCard(QList<QWidget *>{}, parent) { setRows(std::move(rows)); }

void ListCard::setRows(RowMaker rows) {
    const int before = int(rows_.size());
    if (!rows.make || rows.count <= kAllAtOnce) {
        // A short list is made whole, as a list of rows.
        maker_ = RowMaker();
        QList<QWidget *> made;
        for (int i = 0; rows.make && i < rows.count; ++i)
            made << rows.make(i);
        putRows(made);
        placeRest();
        return;
    }
    maker_ = std::move(rows);
    QList<QWidget *> made;
    const int now = qMin(maker_.count, qMax(before, kFirstRows));
    for (int i = 0; i < now; ++i)
        made << maker_.make(i);
    next_ = now;
    putRows(made);
    madeAtWidth_ = -1;
    placeRest();
    scheduleFill();
}

void ListCard::setRows(const QList<QWidget *> &given) {
    maker_ = RowMaker();
    putRows(given);
    placeRest();
}

void ListCard::makeUpTo(int count) {
    QList<QWidget *> add;
    for (; next_ < count && next_ < maker_.count; ++next_)
        if (QWidget *r = maker_.make(next_)) add << r;
    for (QWidget *r : std::as_const(add)) {
        rows_ << r;
        col_->insertWidget(col_->count() - (rest_ ? 1 : 0), r);
        if (isVisible()) r->show();
        madeHeight_ += rowHeight(r, box_->width()) + col_->spacing();
    }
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
        madeAtWidth_ = box_->width();
        madeHeight_ = 0;
        for (QWidget *r : std::as_const(rows_))
            madeHeight_ += rowHeight(r, madeAtWidth_) + col_->spacing();
    }
    const int each = rows_.isEmpty() ? 56 : qMax(1, madeHeight_ / int(rows_.size()));
    rest_->setFixedHeight(int(qMin<qint64>(qint64(each) * left, QWIDGETSIZE_MAX / 2)));
}

bool ListCard::wantsMore() const {
    if (!maker_.make || next_ >= maker_.count) return false;
    if (!isVisible()) return false;
    const QWidget *area = nullptr;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *scroll = qobject_cast<QAbstractScrollArea *>(w)) {
            area = scroll->viewport();
            break;
        }
    if (!area) return true;  // nothing scrolls it: all of it shows
    if (madeAtWidth_ != box_->width()) return true;  // measured again by placeRest
    const int top = box_->mapTo(area, QPoint(0, 0)).y();
    // Made up to a screen below the view, so the next scroll finds rows.
    return top + madeHeight_ < 2 * area->height();
}

void ListCard::scheduleFill() {
    if (fillScheduled_ || !maker_.make) return;
    fillScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        fillScheduled_ = false;
        fill();
    });
}

void ListCard::fill() {
    QElapsedTimer slice;
    slice.start();
    // A slice of a few milliseconds per turn: paints and input come between.
    while (wantsMore() && slice.elapsed() < 8) {
        placeRest();
        if (!wantsMore()) break;
        makeUpTo(next_ + 4);
    }
    placeRest();
    if (wantsMore()) scheduleFill();
}

void ListCard::followScrolling() {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *scroll = qobject_cast<QAbstractScrollArea *>(w);
        if (!scroll || followed_.contains(scroll)) continue;
        followed_ << scroll;
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ListCard::scheduleFill);
        connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ListCard::scheduleFill);
        scroll->viewport()->installEventFilter(this);
    }
}

void ListCard::showEvent(QShowEvent *e) {
    ZdCard::showEvent(e);
    if (!maker_.make) return;
    followScrolling();
    scheduleFill();
}

void ListCard::resizeEvent(QResizeEvent *e) {
    ZdCard::resizeEvent(e);
    if (maker_.make) scheduleFill();
}

bool ListCard::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) scheduleFill();
    return ZdCard::eventFilter(watched, event);
}

void ListCard::putRows(const QList<QWidget *> &given) {
    QList<QWidget *> rows = given;
    rows.removeAll(nullptr);
    // Rows taken into another card are no longer this one's.
    rows_.removeIf([this](QWidget *r) { return r->parentWidget() != box_; });
    if (rows == rows_)
        return;
    const QSet<QWidget *> had(rows_.begin(), rows_.end()), keep(rows.begin(), rows.end());
    // Only new rows in the places of rows that go: swap those alone.
    bool swapped = rows.size() == rows_.size();
    for (int i = 0; i < rows.size() && swapped; ++i)
        swapped = rows[i] == rows_[i] || (!keep.contains(rows_[i]) && !had.contains(rows[i]));
    if (swapped) {
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i] != rows_[i])
                delete col_->replaceWidget(rows_[i], rows[i]);
    } else {
        while (QLayoutItem *item = col_->takeAt(0))
            delete item;
        if (rest_) col_->addWidget(rest_);
        for (QWidget *r : rows) {
            // Taken out above: adding it again needs no search of the layout.
            if (r->parentWidget() == box_)
                r->setAttribute(Qt::WA_LaidOut, false);
            col_->insertWidget(col_->count() - (rest_ ? 1 : 0), r);
        }
    }
    rows_ = rows;
    madeAtWidth_ = -1;
    // Shown now, not on the next turn, like the rest of the card.
    if (isVisible())
        for (QWidget *r : std::as_const(rows_))
            if (r->isHidden())
                r->show();
    update();
}

void ListCard::paintEvent(QPaintEvent *e) {
    ZdCard::paintEvent(e);
    QPainter p(this);
    const QColor line = ZdContext::c(this).line;
    for (int i = 1; i < rows_.size(); ++i) {
        const QRect g = rows_[i]->geometry();
        const QPoint top = rows_[i]->parentWidget()->mapTo(this, g.topLeft());
        p.fillRect(QRect(0, top.y() - 1, width(), 1), line);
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
    if (content)
        cl->addWidget(content);
    actionsBox_ = new QWidget(inner);
    auto *al = new QVBoxLayout(actionsBox_);
    al->setContentsMargins(0, 0, 0, 0);
    if (actions)
        al->addWidget(actions);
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
    if (beside != beside_)
        arrange(beside);
    QWidget::resizeEvent(e);
}
