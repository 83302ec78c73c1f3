/*
 * Paints a 24 px icon centred in the button and leaves taps to ZdTappable.
 */
#include "ui/kit/icon_action.h"

#include "ui/kit/icon.h"
#include "ui/scaffold/theme_apply.h"

#include <QPainter>

IconAction::IconAction(const QString &icon, const QString &tooltip, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent), icon_(icon) {
    // Half of the 40 px side in sizeHint(), which rounds the shape into a circle; the two must
    // change together.
    setShapeRadius(20);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setText(tooltip);
    setOnTap(std::move(onTap));
}

void IconAction::paintFace(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(p, QRectF(rect()), icon_, 24, zdc(this).ink);
}
