/*
 * Builds a list row once from its options: a horizontal layout with a text column in the middle
 * and optional widgets around it. Taps and state drawing come from ZdTappable. After construction
 * only the selection changes, through setSelected, which keeps the row's own flag and the base's
 * state the same.
 */
#include "ui/kit/row.h"

#include "ui/kit/icon.h"
#include "ui/kit/text.h"
#include "ui/kit/view_state.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ZdRow::ZdRow(const QString &title, RowOptions o, QWidget *parent) : ZdTappable(parent) {
    radius_ = 0;
    setText(title);
    setAccessibleName(title);
    setAccessibleRole(o.onTap ? QAccessible::Button : QAccessible::ListItem);
    if (!o.record.isEmpty()) ViewState::markRecord(this, o.record);
    // An explicit choice wins; otherwise a tappable row with a trailing widget gets no chevron,
    // and one without gets it.
    const bool chevron = o.chevron.value_or(bool(o.onTap) && !o.trailing);
    // Tests only that a subtitle was given, so an empty one still reserves 64 and rows of one list
    // can keep equal heights.
    setMinimumHeight(o.subtitle ? 64 : 56);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 12, 10);
    row->setSpacing(0);
    if (o.leading) {
        row->addWidget(o.leading, 0, Qt::AlignVCenter);
        row->addSpacing(12);
    }
    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    // Pairs with the stretch after the chips to centre the texts vertically.
    col->addStretch(1);
    // A row is one item of a list: its texts stop at a few lines, the last elided.
    auto *titleText = new ZdText(title, ts(o.titleColor, 22, 16, o.titleWeight.value_or(400)), this);
    titleText->setMaxLines(kTitleLines);
    col->addWidget(titleText);
    if (o.subtitle && !o.subtitle->isEmpty()) {
        col->addSpacing(2);
        subtitle_ =
            new ZdText(*o.subtitle, ts(o.subtitleColor ? o.subtitleColor : role(&ZdColors::muted), 18, 13), this);
        subtitle_->setMaxLines(kSubtitleLines);
        col->addWidget(subtitle_);
    }
    if (o.chips) {
        col->addSpacing(6);
        col->addWidget(o.chips);
    }
    col->addStretch(1);
    row->addLayout(col, 1);
    if (o.trailing) {
        row->addSpacing(12);
        row->addWidget(o.trailing, 0, Qt::AlignVCenter);
    }
    if (chevron) {
        row->addSpacing(4);
        chevron_ = new ZdIcon(QStringLiteral("chevron_right"), 22, role(&ZdColors::muted), this);
        row->addWidget(chevron_, 0, Qt::AlignVCenter);
    }
    // Moved from only here, because the role and the chevron above still read o.onTap.
    setOnTap(std::move(o.onTap));
    setSelected(o.selected);
}

void ZdRow::setSelected(bool selected) {
    selected_ = selected;
    setSelectedState(selected);
}

void ZdRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = ZdContext::c(this);
    if (selected_) {
        p.fillRect(rect(), z.surfaceSoft);
        p.setPen(QPen(z.ink, 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the line, so an inset of 1 keeps the whole frame inside
        // the row.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    paintStates(p, z.ink);
}
