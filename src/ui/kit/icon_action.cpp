#include "ui/kit/icon_action.h"

#include "ui/kit/icon.h"
#include "ui/scaffold/theme_apply.h"

#include <QPainter>

IconAction::IconAction(const QString &icon, const QString &tooltip, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent), icon_(icon) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setShapeRadius(20);
    setFixedSize(40, 40);
    setOnTap(std::move(onTap));
}

void IconAction::paintFace(QPainter &p) { paintIcon(p, rect(), icon_, 24, zdc(this).ink); }
