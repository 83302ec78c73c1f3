/*
 * Lays a child out over the full size of the box and draws the outline in a sibling widget on top,
 * since a parent's own painting lies beneath its children. The outline is not in the layout, so
 * each resize hands it the box's rectangle.
 */
#include "ui/kit/dashed_box.h"

#include "ui/scaffold/theme_apply.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
class DashedOutline : public QWidget {
public:
    DashedOutline(qreal radius, QWidget *parent) : QWidget(parent), radius_(radius) {
        // The outline covers the whole child, so clicks must pass through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(ZdContext::c(this).outline, 1.5);
        // Dash pattern units are pen widths: 6 px dashes, 5 px gaps.
        pen.setDashPattern({6 / 1.5, 5 / 1.5});
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 px pen, which keeps the stroke inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius_, radius_);
    }

private:
    qreal radius_;
};
} // namespace

DashedBox::DashedBox(QWidget *child, qreal radius, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    outline_ = new DashedOutline(radius, this);
    outline_->raise();
}

void DashedBox::resizeEvent(QResizeEvent *) {
    outline_->setGeometry(rect());
    outline_->raise();
}
