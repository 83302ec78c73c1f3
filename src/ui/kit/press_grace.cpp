/*
 * Stores the grace time and the arrival mark as dynamic properties on widgets, so no registry has
 * to be kept in step with their lifetime.
 */
#include "ui/kit/press_grace.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr char kPressGraceProperty[] = "zdPressGraceMs";
constexpr char kArrivalAreaProperty[] = "zdArrivalArea";
} // namespace

namespace press_grace {

void setGrace(QWidget *window, std::chrono::milliseconds grace) {
    if (window) window->setProperty(kPressGraceProperty, qlonglong(grace.count()));
}

std::chrono::milliseconds of(const QWidget *widget) {
    const QWidget *window = widget ? widget->window() : nullptr;
    // A property that was never set converts to 0.
    return std::chrono::milliseconds(window ? window->property(kPressGraceProperty).toLongLong() : 0);
}

void markArrivalArea(QWidget *area) {
    if (area) area->setProperty(kArrivalAreaProperty, true);
}

bool inArrivalArea(const QWidget *widget) {
    // Starts at the widget itself, so the marked area counts as inside.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->property(kArrivalAreaProperty).toBool()) return true;
    return false;
}

} // namespace press_grace
