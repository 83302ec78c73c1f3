/*
 * Paints a tick box and sets it in two pressable widgets, a small button and a whole row. The box
 * only shows the state it was made with; the widget around it holds the callback and the checked
 * state announced to a screen reader. The box has no setter, so showing another state takes a new
 * box.
 */
#include "ui/kit/tick.h"

#include "ui/kit/icon.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

TickBox::TickBox(bool ticked, QWidget *parent) : QWidget(parent), ticked_(ticked) {
    setFixedSize(24, 24);
    // Presses pass through to the button or row the box sits in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TickBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = ZdContext::c(this);
    if (ticked_) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, 24, 24), 6, 6);
        p.fillPath(path, z.primary);
        paintIcon(p, QRectF(0, 0, 24, 24), QStringLiteral("check"), 17, z.onPrimary);
    } else {
        QPainterPath path;
        // Inset by 1 so that the 2 px outline, centred on the path, ends at 0 and 24 and is not
        // clipped.
        path.addRoundedRect(QRectF(1, 1, 22, 22), 5, 5);
        p.fillPath(path, z.surface);
        p.strokePath(path, QPen(z.outline, 2));
    }
}

TickButton::TickButton(const QString &name, bool ticked, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent) {
    setAccessibleRole(QAccessible::CheckBox);
    setAccessibleName(name);
    setText(name);
    setCheckedState(ticked);
    setShapeRadius(6);
    setOnTap(std::move(onTap));
    setFixedSize(28, 28);
    auto *lay = new QHBoxLayout(this);
    // 2 + 24 + 2 fills the fixed 28.
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(new TickBox(ticked, this));
}

TickRow::TickRow(const QString &title, std::optional<QString> subtitle, bool ticked, std::function<void()> onTap,
                 QWidget *parent)
    : ZdRow(title,
            RowOptions{.subtitle = std::move(subtitle),
                       .leading = new TickBox(ticked),
                       .onTap = std::move(onTap),
                       .chevron = false,
                       .titleWeight = 500},
            parent) {
    setAccessibleRole(QAccessible::CheckBox);
    setCheckedState(ticked);
}
