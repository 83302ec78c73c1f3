/*
 * Lays out the filter controls above a list and paints the pill that stands for one of them.
 * Toolbar hands the given widgets to a wrapping layout in their given order. DropFilter builds its
 * row once from a label, a value and a chevron, measures itself from those parts, and draws its
 * own border and background beneath them.
 */
#include "ui/lists/toolbar.h"

#include "ui/kit/flow_layout.h"
#include "ui/kit/icon.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

Toolbar::Toolbar(QList<QWidget *> filters, QWidget *parent) : QWidget(parent) {
    // Null entries are dropped first, so neither the layout nor callers of filters() meet one.
    filters.removeAll(nullptr);
    filters_ = filters;
    auto *flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget *f : std::as_const(filters_)) flow->addWidget(f);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

DropFilter::DropFilter(const QString &label, const QString &value, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent) {
    setShapeRadius(pillHeight / 2.0);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 8, 0);
    row->setSpacing(0);
    label_ = new ZdText(label, ts(role(&ZdColors::muted), 20, 14), this);
    label_->setWrap(false);
    value_ = new ZdText(value, ts({}, 20, 14, 600), this);
    value_->setWrap(false);
    chevron_ = new ZdIcon(QStringLiteral("expand_more"), 18, {}, this);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addSpacing(6);
    row->addWidget(value_, 0, Qt::AlignVCenter);
    row->addSpacing(2);
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    setFixedHeight(pillHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label + QStringLiteral(" ") + value);
    setOnTap(std::move(onTap));
}

QSize DropFilter::sizeHint() const {
    // The sum repeats the constructor's margins and gaps, so the two must change together. Parts
    // 40, 60 and 18 wide give 14 + 40 + 6 + 60 + 2 + 18 + 8 = 148.
    const int w =
        14 + label_->sizeHint().width() + 6 + value_->sizeHint().width() + 2 + chevron_->sizeHint().width() + 8;
    return {w, pillHeight};
}

void DropFilter::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = zdc(this);
    const qreal r = height() / 2.0;
    QPainterPath outer;
    outer.addRoundedRect(QRectF(rect()), r, r);
    // The border is the 1 px of this fill left showing around the inner one; at height 36 the
    // radii are 18 and 17.
    p.fillPath(outer, z.line);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r - 1, r - 1);
    p.fillPath(inner, z.surface);
    p.setClipPath(outer);
    paintStates(p, z.ink);
}
