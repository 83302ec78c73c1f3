/*
 * Draws a switch and ties it to a row that acts as one control with it. The switch's on_ is the
 * single record of the value; the row reads it through value(). A tap on either runs flip(), which
 * shows the new value first and then tells the owner, while setValue() changes both looks and
 * calls nobody.
 */
#include "ui/kit/switch_row.h"

#include "ui/scaffold/theme_apply.h"

#include <QPainter>
#include <QPainterPath>

ZdSwitch::ZdSwitch(const QString &name, bool on, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent), on_(on) {
    setAccessibleName(name);
    radius_ = 16;
    // A switch without an action still takes its clicks, so they don't fall through to the row it
    // sits in.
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
    // On, the 24 px knob is centred at 51 - 4 - 12 = 35; off, the 16 px knob is centred at 1 + 8 +
    // 8 = 17.
    const qreal cx = on_ ? track.right() - 4 - d / 2 : track.left() + 8 + d / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? z.onPrimary : z.surface);
    p.drawEllipse(QPointF(cx, track.center().y()), d / 2, d / 2);
}

void ZdSwitch::setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    setCheckedState(on);
}

SwitchRow::SwitchRow(const QString &label, std::optional<QString> subtitle, bool value,
                     std::function<void(bool)> change, QWidget *parent)
    : ZdRow(label,
            RowOptions{.subtitle = std::move(subtitle),
                       .trailing = new ZdSwitch(label, value, {}),
                       .chevron = false,
                       .titleWeight = 500},
            parent),
      change_(std::move(change)) {
    // The switch was handed over as the row's trailing widget, so it is looked up among the row's
    // children; this relies on ZdRow having taken it in during its constructor.
    switch_ = findChild<ZdSwitch *>();
    // Both read the value shown now, not the one the row was made with.
    setOnTap([this] { flip(); });
    switch_->setOnTap([this] { flip(); });
    setAccessibleRole(QAccessible::CheckBox);
    setCheckedState(value);
}

void SwitchRow::setValue(bool value) {
    switch_->setOn(value);
    setCheckedState(value);
}

void SwitchRow::flip() {
    const bool now = !value();
    // Shown before the owner is told, so an owner that refuses can call setValue(old) inside
    // change and have the last word.
    setValue(now);
    // The owner may rebuild this row from the change: nothing of it is used after.
    if (auto change = change_) change(now);
}
