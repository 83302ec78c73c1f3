/*
 * Keeps one marker object per widget in a dynamic property, and finds the nearest one by walking
 * up the parent chain.
 */
#include "ui/kit/action_area.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr char kActionAreaProperty[] = "zdActionArea";
} // namespace

ActionArea *ActionArea::mark(QWidget *widget) {
    if (!widget) return nullptr;
    // Marking again gives the same area, so listeners connected earlier still hear it.
    if (auto *area = qobject_cast<ActionArea *>(widget->property(kActionAreaProperty).value<QObject *>())) return area;
    auto *area = new ActionArea(widget);
    widget->setProperty(kActionAreaProperty, QVariant::fromValue<QObject *>(area));
    return area;
}

ActionArea *ActionArea::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *area = qobject_cast<ActionArea *>(w->property(kActionAreaProperty).value<QObject *>())) return area;
    return nullptr;
}
