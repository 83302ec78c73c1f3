#include "core/fixed_colors.h"

#include "core/theme.h"

namespace fixedColors {

namespace {
QColor c(QRgb argb) { return QColor::fromRgba(argb); }
} // namespace

QColor onStrong() { return c(0xFFFFFFFF); }

QColor dangerFill(bool dark) {
    // The light set's "late" lamp in both themes: its strong colour on dark, its words' on light.
    const LampColors late = ZdColors::light().lamp(QStringLiteral("late"));
    return dark ? late.strong : late.text;
}

QColor brandFace() { return c(0xFF16283A); }

const QList<QColor> &brandBars() {
    static const QList<QColor> bars = {c(0xFFE5533D), c(0xFFF2B13A), c(0xFF3CBF7A)};
    return bars;
}

const QList<QColor> &avatars() {
    static const QList<QColor> list = {
        c(0xFF1E3A5F), c(0xFF0F766E), c(0xFF6B46C1), c(0xFF9D266B),
        c(0xFF4D7C0F), c(0xFFB45309), c(0xFF0E7490), c(0xFF9F1239),
    };
    return list;
}

QColor dialogBarrier() { return c(0x73000000); }
QColor slideBarrier() { return c(0x52000000); }
QColor searchBarrier() { return c(0x8C1A222B); }
QColor shadow(int alpha) { return QColor(0, 0, 0, alpha); }

} // namespace fixedColors
