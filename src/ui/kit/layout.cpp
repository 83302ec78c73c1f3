/*
 * Stacks widgets in a column or sets two side by side, and keeps their heights right when the
 * width changes the height of their content. Col leaves the work to a box layout, while Two has no
 * layout and does its own measuring, placing and passing on of size changes. Either accepts null
 * children.
 */
#include "ui/kit/layout.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {
// A column narrower than the room offered (a maximum width, a centred place) is
// laid out at its own width, so its height is worked out there. Qt asks a
// widget's layout for that height, not the widget, so the layout applies it.
class ColLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    // A column with a maximum width of 480 that is offered 800 is measured at 480; at 800,
    // wrapping text would report too few lines and be cut off.
    int heightForWidth(int width) const override {
        const QWidget *column = parentWidget();
        return QVBoxLayout::heightForWidth(column ? qMin(width, column->maximumWidth()) : width);
    }
};
} // namespace

Col::Col(qreal gap, const QList<QWidget *> &children, QWidget *parent) : QWidget(parent) {
    layout_ = new ColLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(qRound(gap));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    for (QWidget *c : children) add(c);
}

void Col::add(QWidget *child) {
    if (child) layout_->addWidget(child);
}

int Col::count() const { return layout_->count(); }

namespace {
constexpr int kGap = 10;
}

Two::Two(QWidget *first, QWidget *second, QWidget *parent) : QWidget(parent), first_(first), second_(second) {
    for (QWidget *w : {first_, second_})
        if (w) w->setParent(this);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

int heightAtWidth(const QWidget *widget, int width) {
    if (!widget) return 0;
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

int Two::heightOf(const QWidget *w, int width) { return heightAtWidth(w, width); }

QSize Two::sizeHint() const {
    const QSize a = first_ ? first_->sizeHint() : QSize();
    const QSize b = second_ ? second_->sizeHint() : QSize();
    // Both halves are equally wide, so the wider child sets the size: hints of 80 and 120 ask for
    // 2 * 120 + 10 = 250.
    const int half = qMax(a.width(), b.width());
    return {2 * half + kGap, qMax(a.height(), b.height())};
}

QSize Two::minimumSizeHint() const {
    const QSize a = first_ ? first_->minimumSizeHint() : QSize();
    const QSize b = second_ ? second_->minimumSizeHint() : QSize();
    return {2 * qMax(a.width(), b.width()) + kGap, qMax(a.height(), b.height())};
}

int Two::heightForWidth(int width) const {
    // Must stay the same sum as in resizeEvent(), or the height is worked out for a width the
    // children do not get.
    const int half = qMax(0, (width - kGap) / 2);
    return qMax(heightOf(first_, half), heightOf(second_, half));
}

void Two::resizeEvent(QResizeEvent *) {
    const int half = qMax(0, (width() - kGap) / 2);
    if (first_) first_->setGeometry(0, 0, half, height());
    // Placed from the right edge, so an odd pixel falls into the gap: at width 311 each half is
    // 150 and the second starts at 161.
    if (second_) second_->setGeometry(width() - half, 0, half, height());
}

bool Two::event(QEvent *e) {
    // With no layout here, a child's changed size hint arrives as this event; updateGeometry()
    // passes it on to the layout around Two.
    if (e->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(e);
}
