#include "ui/kit/switch_row.h"

#include "ui/scaffold/theme_apply.h"

#include <QPainter>
#include <QPainterPath>

ZdSwitch::ZdSwitch(const QString &name, bool on, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent), on_(on) {
    setAccessibleName(name);
    radius_ = 16;
    inertSwallows_ = true;
    setFixedSize(52, 32);
    setAccessibleRole(QAccessible::CheckBox);
    setCheckedState(on);
    setOnTap(std::move(onTap));
}

void ZdSwitch::paintFace(QPainter &p) {
    const ZdColors &z = ZdContext::c(this);
    const QRectF track(1, 1, 50, 30);
    QPainterPath path;
    path.addRoundedRect(track, 15, 15);
    p.fillPath(path, on_ ? z.primary : z.outline);
    // One outline colour in every state.
    p.strokePath(path, QPen(z.outline, 1));
    const qreal d = on_ ? 24 : 16;
    const qreal cx = on_ ? track.right() - 4 - d / 2 : track.left() + 8 + d / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? z.onPrimary : z.surface);
    p.drawEllipse(QPointF(cx, track.center().y()), d / 2, d / 2);
}

namespace {
ZdSwitch *makeSwitch(const QString &label, bool value, const std::function<void(bool)> &change) {
    return new ZdSwitch(label, value, [change, value] {
        if (change)
            change(!value);
    });
}
} // namespace

SwitchRow::SwitchRow(const QString &label, std::optional<QString> subtitle, bool value, std::function<void(bool)> change,
                     QWidget *parent)
    : ZdRow(label,
            RowOptions{.subtitle = std::move(subtitle),
                       .trailing = makeSwitch(label, value, change),
                       .onTap = [change, value] { if (change) change(!value); },
                       .chevron = false,
                       .titleWeight = 500},
            parent) {
    switch_ = findChild<ZdSwitch *>();
    setAccessibleRole(QAccessible::CheckBox);
    setCheckedState(value);
}
