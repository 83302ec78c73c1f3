/*
 * Slides a row of pages by one fractional position, pos_, where 1.5 is halfway between the second
 * and third page. Drags, the animation and setCurrent write pos_ and then call place(), which
 * derives the pages' geometry and visibility from it. A finished drag goes through settle(), which
 * picks the page, animates to it and emits swiped if it is another one.
 */
#include "ui/lists/swipe_pager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <cmath>

SwipePager::SwipePager(QList<QWidget *> pages, QWidget *parent) : QWidget(parent) {
    for (QWidget *p : pages) {
        // Null entries take no index, so count() and the page numbers cover the present pages
        // only.
        if (!p) continue;
        p->setParent(this);
        p->show();
        pages_.append(p);
    }
    anim_ = new QVariantAnimation(this);
    anim_->setDuration(animationMs);
    anim_->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        pos_ = v.toReal();
        place();
    });
    // Drags begin on whatever child is under the pointer, so the pager looks
    // at the application's mouse events and keeps those inside itself.
    qApp->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

SwipePager::~SwipePager() { qApp->removeEventFilter(this); }

void SwipePager::setCurrent(int index, bool animated) {
    index = qBound(0, index, qMax(0, count() - 1));
    // Changes at once, not when the slide ends, so current() may be ahead of position().
    current_ = index;
    if (animated && isVisible()) {
        animateTo(index);
    } else {
        // Stopped before pos_ is written, or a running slide would overwrite the jump.
        anim_->stop();
        pos_ = index;
        place();
    }
}

void SwipePager::animateTo(qreal target) {
    anim_->stop();
    // Starts from wherever the pages stand, so a new target in mid-slide causes no jump.
    anim_->setStartValue(pos_);
    anim_->setEndValue(target);
    anim_->start();
}

void SwipePager::place() {
    const int w = width();
    for (int i = 0; i < pages_.size(); ++i) {
        QWidget *p = pages_[i];
        // A page destroyed elsewhere keeps its slot, so the others keep their indexes.
        if (!p) continue;
        // At a width of 400 and pos_ 0.25, page 0 stands at -100 and page 1 at 300; page 2 is more
        // than one page away and hidden.
        const qreal x = (i - pos_) * w;
        p->setGeometry(int(std::lround(x)), 0, w, height());
        // Pages out of sight are hidden, so they neither paint nor take focus.
        p->setVisible(std::abs(i - pos_) < 1.0);
    }
}

void SwipePager::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    place();
}

bool SwipePager::inside(QObject *watched) const {
    auto *w = qobject_cast<QWidget *>(watched);
    return w && (w == this || isAncestorOf(w));
}

void SwipePager::settle(int index) {
    // Dragging back from the first page asks for -1, which becomes 0: the page slides back and no
    // signal is sent.
    index = qBound(0, index, qMax(0, count() - 1));
    const bool moved = index != current_;
    current_ = index;
    animateTo(index);
    if (moved) emit swiped(index);
}

bool SwipePager::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    if (!inside(watched) || !isVisible() || width() <= 0) return QWidget::eventFilter(watched, event);
    auto *me = static_cast<QMouseEvent *>(event);
    if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
        pressed_ = true;
        dragging_ = false;
        upright_ = false;
        pressAt_ = me->globalPosition();
        anim_->stop();
        // Read after the animation has stopped, so a press in mid-slide takes hold of the pages
        // where they are.
        pressPos_ = pos_;
        return false;
    }
    if (!pressed_) return QWidget::eventFilter(watched, event);
    const QPointF delta = me->globalPosition() - pressAt_;
    if (t == QEvent::MouseMove) {
        if (!dragging_ && !upright_) {
            // A move of 5 across and 14 down is upright and stays so until the next press; 14
            // across and 5 down starts a drag.
            if (std::abs(delta.y()) > dragStart && std::abs(delta.y()) >= std::abs(delta.x()))
                upright_ = true;
            else if (std::abs(delta.x()) > dragStart) {
                dragging_ = true;
                // The press is a drag now, not a tap on what was under it.
                for (QWidget *w = qobject_cast<QWidget *>(watched); w && w != this; w = w->parentWidget())
                    if (auto *b = qobject_cast<QAbstractButton *>(w)) b->setDown(false);
            }
        }
        if (!dragging_) return false;
        const qreal last = qMax(0, count() - 1);
        // At a width of 400, dragging 100 to the left from page 1 gives 1.25. Past either end the
        // pages follow for 0.15 of a page at most.
        pos_ = qBound<qreal>(-0.15, pressPos_ - delta.x() / width(), last + 0.15);
        place();
        return true;
    }
    // Release.
    pressed_ = false;
    if (!dragging_) return false;
    dragging_ = false;
    const qreal moved = pos_ - current_;
    // A third of the width, or a short flick past the start, turns the page.
    int target = current_;
    // 0.25 slides back, 0.35 turns one page. The 0.15 allowed past the ends never gets this far.
    if (moved > 0.3)
        target = current_ + 1;
    else if (moved < -0.3)
        target = current_ - 1;
    settle(target);
    // The release is kept from the widget under the pointer, so a drag does not end as a click.
    return true;
}
