#include "ui/kit/divider.h"

#include "ui/scaffold/theme_apply.h"

#include <QPainter>

Divider::Divider(Qt::Orientation orientation, QWidget *parent) : QWidget(parent) {
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
    // A list that rebuilds its rows tells its dividers from the rows by this.
    setProperty("zdDivider", true);
}

void Divider::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), zdc(this).line); }
