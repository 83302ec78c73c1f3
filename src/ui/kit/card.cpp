#include "ui/kit/card.h"

#include "ui/kit/layout.h"
#include "ui/scaffold/theme_apply.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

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

void ListCard::setRows(const QList<QWidget *> &given) {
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
        for (QWidget *r : rows) {
            // Taken out above: adding it again needs no search of the layout.
            if (r->parentWidget() == box_)
                r->setAttribute(Qt::WA_LaidOut, false);
            col_->addWidget(r);
        }
    }
    rows_ = rows;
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
