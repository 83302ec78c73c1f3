#include "ui/kit/fade_color.h"

#include <QWidget>

FadeColor::FadeColor(QWidget *widget, int ms) : QObject(widget) {
    anim_.setDuration(ms);
    anim_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&anim_, &QVariantAnimation::valueChanged, this, [this, widget](const QVariant &v) {
        current_ = v.value<QColor>();
        widget->update();
    });
}

QColor FadeColor::at(const QColor &target) {
    if (!target_.isValid() || !current_.isValid() || !parent() || !static_cast<QWidget *>(parent())->isVisible()) {
        jump(target);
        return current_;
    }
    if (target != target_) {
        target_ = target;
        anim_.stop();
        anim_.setStartValue(current_);
        anim_.setEndValue(target);
        anim_.start();
    }
    return current_;
}

void FadeColor::jump(const QColor &target) {
    anim_.stop();
    target_ = target;
    current_ = target;
}
