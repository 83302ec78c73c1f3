/*
 * Builds the two colour sets and holds the controller that tells whether the dark one applies.
 * Each set is filled once, on first use, and shared by reference afterwards; lamp() and tone()
 * look colours up by name and give a fixed answer for names they do not know. ThemeModeController
 * keeps the chosen mode and the dark flag resolved from it: set() and systemChanged() both go
 * through resolve() and emit only on a difference.
 */
#include "core/theme.h"

#include "core/prefs.h"

namespace {

// fromRgba() keeps the alpha byte, which QColor's plain QRgb constructor ignores, so a literal
// needs its leading FF to be opaque.
QColor c(QRgb argb) { return QColor::fromRgba(argb); }

LampColors l(QRgb strong, QRgb text, QRgb tint) { return {c(strong), c(text), c(tint)}; }

// A role left out here would stay an invalid QColor without any error, so a new one has to be set
// in both this function and makeDark().
ZdColors makeLight() {
    ZdColors z;
    z.isDark = false;
    z.page = c(0xFFEEF1F4);
    z.surface = c(0xFFFFFFFF);
    z.surfaceSoft = c(0xFFF5F7F9);
    z.fill = c(0xFFE6EAEE);
    z.line = c(0xFFDCE2E8);
    z.ink = c(0xFF121B24);
    z.inkSoft = c(0xFF3D4B59);
    z.muted = c(0xFF56626F);
    z.outline = c(0xFFC3CCD5);
    z.primary = c(0xFF16283A);
    z.onPrimary = c(0xFFFFFFFF);
    z.accent = c(0xFF1A5AA6);
    z.ownBubble = c(0xFFE6EAEE);
    z.danger = c(0xFFB42318);
    z.dangerTint = c(0xFFFDE7E5);
    z.warn = c(0xFF8A5300);
    z.warnTint = c(0xFFFCEFD3);
    z.ok = c(0xFF127042);
    z.okTint = c(0xFFE0F3E8);
    z.chip = c(0xFFEAEEF2);
    z.inverse = c(0xFF16283A);
    z.onInverse = c(0xFFFFFFFF);
    z.disabled = c(0xFFC3CCD5);
    z.onDisabled = c(0xFF3D4B59);
    z.band = c(0xFF16283A);
    z.onBand = c(0xFFFFFFFF);
    z.bandMuted = c(0xFFB9C6D3);
    // "late", "waiting" and "done" repeat the danger, warn and ok colours and their tints as
    // literals, here and in the dark set, so changing one of those roles does not change its lamp.
    z.lamps = {
        {"todo", l(0xFF8593A1, 0xFF4A5663, 0xFFEAEEF2)},     {"working", l(0xFF2167D1, 0xFF1A55AE, 0xFFE3EDFB)},
        {"waiting", l(0xFFE39A0B, 0xFF8A5300, 0xFFFCEFD3)},  {"hold", l(0xFF4E5A67, 0xFF3B4651, 0xFFE1E6EB)},
        {"late", l(0xFFD92D20, 0xFFB42318, 0xFFFDE7E5)},     {"done", l(0xFF1E9E5A, 0xFF127042, 0xFFE0F3E8)},
        {"rejected", l(0xFFD92D20, 0xFFB42318, 0xFFFDE7E5)}, {"cancelled", l(0xFF6B7783, 0xFF4A5663, 0xFFEAEEF2)},
        {"off", l(0xFFA9B4BF, 0xFF56626F, 0xFFEEF1F4)},
    };
    return z;
}

ZdColors makeDark() {
    ZdColors z;
    z.isDark = true;
    z.page = c(0xFF0D1318);
    z.surface = c(0xFF151D25);
    z.surfaceSoft = c(0xFF1A242E);
    z.fill = c(0xFF0F161C);
    z.line = c(0xFF26323D);
    z.ink = c(0xFFE8EEF3);
    z.inkSoft = c(0xFFB7C3CE);
    z.muted = c(0xFF94A3B1);
    z.outline = c(0xFF3A4856);
    z.primary = c(0xFFE8EEF3);
    z.onPrimary = c(0xFF0D1318);
    z.accent = c(0xFF8DBBFF);
    z.ownBubble = c(0xFF1F2B37);
    z.danger = c(0xFFFF9A93);
    z.dangerTint = c(0xFF43181A);
    z.warn = c(0xFFF5C46A);
    z.warnTint = c(0xFF3A2B0C);
    z.ok = c(0xFF6FD9A0);
    z.okTint = c(0xFF10311F);
    z.chip = c(0xFF222C36);
    z.inverse = c(0xFFE8EEF3);
    z.onInverse = c(0xFF0D1318);
    z.disabled = c(0xFF26323D);
    z.onDisabled = c(0xFF94A3B1);
    z.band = c(0xFF22303D);
    z.onBand = c(0xFFFFFFFF);
    z.bandMuted = c(0xFFB7C3CE);
    z.lamps = {
        {"todo", l(0xFF8593A1, 0xFFB7C3CE, 0xFF222C36)},     {"working", l(0xFF4C8DF0, 0xFF8DBBFF, 0xFF15284A)},
        {"waiting", l(0xFFF2B13A, 0xFFF5C46A, 0xFF3A2B0C)},  {"hold", l(0xFF8C99A6, 0xFFC9D2DB, 0xFF29323C)},
        {"late", l(0xFFF0605A, 0xFFFF9A93, 0xFF43181A)},     {"done", l(0xFF3CBF7A, 0xFF6FD9A0, 0xFF10311F)},
        {"rejected", l(0xFFF0605A, 0xFFFF9A93, 0xFF43181A)}, {"cancelled", l(0xFF7D8A97, 0xFFB7C3CE, 0xFF222C36)},
        {"off", l(0xFF5A6774, 0xFF94A3B1, 0xFF1A242E)},
    };
    return z;
}

} // namespace

LampColors ZdColors::lamp(const QString &key) const {
    const auto it = lamps.constFind(key);
    return it != lamps.constEnd() ? *it : lamps.value(QStringLiteral("todo"));
}

ToneColors ZdColors::tone(const QString &name) const {
    // A tone borrows a lamp's tint as its face and leaves the strong colour out: "red" in the
    // light set gives face FDE7E5 with text B42318.
    auto from = [this](const char *key) {
        const LampColors lc = lamp(QLatin1String(key));
        return ToneColors{lc.tint, lc.text};
    };
    if (name == QLatin1String("blue")) return from("working");
    if (name == QLatin1String("red")) return from("late");
    if (name == QLatin1String("amber")) return from("waiting");
    if (name == QLatin1String("green")) return from("done");
    return {chip, ink};
}

const ZdColors &ZdColors::light() {
    static const ZdColors z = makeLight();
    return z;
}

const ZdColors &ZdColors::dark() {
    static const ZdColors z = makeDark();
    return z;
}

const QStringList &ZdColors::lampKeys() {
    static const QStringList keys = {"todo", "working",  "waiting",   "hold", "late",
                                     "done", "rejected", "cancelled", "off"};
    return keys;
}

QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

ThemeMode themeModeFromName(const QString &name) {
    if (name == QLatin1String("light")) return ThemeMode::light;
    if (name == QLatin1String("dark")) return ThemeMode::dark;
    return ThemeMode::system;
}

ThemeModeController::ThemeModeController(Prefs &prefs, SystemIsDark systemIsDark, QObject *parent)
    : QObject(parent), prefs_(prefs), systemIsDark_(std::move(systemIsDark)) {
    // An unset or unknown preference starts as system. Nothing is emitted here, since no one can
    // be connected yet; the first values are read through mode() and isDark().
    mode_ = themeModeFromName(prefs_.value(QStringLiteral("theme")));
    dark_ = resolve();
}

bool ThemeModeController::resolve() const {
    switch (mode_) {
    case ThemeMode::light: return false;
    case ThemeMode::dark: return true;
    case ThemeMode::system: break;
    }
    // Without a callback, system mode resolves to light.
    return systemIsDark_ ? systemIsDark_() : false;
}

void ThemeModeController::set(ThemeMode mode) {
    // Both members are updated before either signal, so a modeChanged handler that reads isDark()
    // gets the new answer. Going from system on a dark platform to dark emits modeChanged alone,
    // because the flag was already true.
    const bool modeDiffers = mode != mode_;
    mode_ = mode;
    const bool dark = resolve();
    const bool darkDiffers = dark != dark_;
    dark_ = dark;
    if (modeDiffers) emit modeChanged(mode_);
    if (darkDiffers) emit darkChanged(dark_);
    prefs_.set(QStringLiteral("theme"), themeModeName(mode));
}

void ThemeModeController::systemChanged() {
    // In a fixed mode resolve() does not ask the platform, so the flag stays equal and nothing is
    // emitted.
    const bool dark = resolve();
    if (dark != dark_) {
        dark_ = dark;
        emit darkChanged(dark_);
    }
}
