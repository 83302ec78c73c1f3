#include "ui/kit/card.h"

#include "ui/kit/layout.h"
#include "ui/scaffold/theme_apply.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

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

namespace {
QWidget *stack(const QList<QWidget *> &rows, QList<QWidget *> &kept) {
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);  // the dividers are painted in the gaps
    for (QWidget *r : rows) {
        if (!r)
            continue;
        kept << r;
        col->addWidget(r);
    }
    return box;
}
} // namespace

ListCard::ListCard(const QList<QWidget *> &rows, QWidget *parent) : ZdCard(nullptr, QMargins(0, 1, 0, 1), {}, parent) {
    layout()->addWidget(stack(rows, rows_));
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
