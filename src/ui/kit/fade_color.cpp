/*
 * Holds the colour a widget paints with and eases it to the target that at() is given. Each
 * animation step stores the colour and asks for a repaint, and at() then returns it. A theme
 * change only sets a flag, which the next at() turns into a jump.
 */
#include "ui/kit/fade_color.h"

#include "ui/scaffold/theme_apply.h"

#include <QEvent>
#include <QWidget>

FadeColor::FadeColor(QWidget *widget, int ms) : QObject(widget) {
    anim_.setDuration(ms);
    anim_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&anim_, &QVariantAnimation::valueChanged, this, [this, widget](const QVariant &v) {
        current_ = v.value<QColor>();
        widget->update();
    });
    // A themed subtree tells by a palette change, the app's theme by its notifier.
    widget->installEventFilter(this);
    connect(ZdThemeNotifier::instance(), &ZdThemeNotifier::changed, this, [this] { themeChanged_ = true; });
}

bool FadeColor::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        themeChanged_ = true;
    return QObject::eventFilter(watched, event);
}

QColor FadeColor::at(const QColor &target) {
    // The first call has no valid colour to start from and a hidden widget shows no fade, so both
    // take the target at once.
    if (themeChanged_ || !target_.isValid() || !current_.isValid() || !parent() ||
        !static_cast<QWidget *>(parent())->isVisible()) {
        themeChanged_ = false;
        jump(target);
        return current_;
    }
    if (target != target_) {
        target_ = target;
        anim_.stop();
        // Starting from the colour reached so far lets a target that changes mid-fade turn without
        // a visible step.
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
