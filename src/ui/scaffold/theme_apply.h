#pragma once
// Building the light and dark themes from the palette, applying one to the
// application, and the widgets' way to their current palette.
#include "core/theme.h"

#include <QFont>
#include <QObject>
#include <QPalette>
#include <functional>

class QWidget;

// The toolkit's colour scheme: the Material roles derived from the seed
// 0xFF2167D1, with primary, on-primary, surface, on-surface, error, outline
// and outline-variant taken from the palette.
struct ZdScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor outline, outlineVariant, inverseSurface, onInverseSurface, inversePrimary, shadow, scrim;
};

// One complete theme. zdTheme() has no state: equal arguments give equal themes.
struct ZdTheme {
    const ZdColors *colors = nullptr; // the theme's one extension
    bool dark = false;
    ZdScheme scheme;
    QPalette palette;
    QFont font; // 15 px app font with its fallbacks

    // Text theme: large body 16/22, medium body 15/22, both in ink.
    static constexpr qreal bodyLargeSize = 16, bodyLargeHeight = 22;
    static constexpr qreal bodyMediumSize = 15, bodyMediumHeight = 22;
    // App bar: face surface, ink foreground, 1 px line border, title at the start.
    static constexpr int appBarHeight = 60, appBarTitleSpacing = 16;
    static constexpr qreal appBarTitleSize = 18;
    static constexpr int appBarTitleWeight = 600;
    // Inputs: filled surface, padding 14, radius 10; borders 1.5 outline, 2 ink focused, danger on error.
    static constexpr int inputPadding = 14;
    static constexpr qreal inputRadius = 10, inputBorder = 1.5, inputFocusBorder = 2;
    static constexpr qreal inputErrorSize = 13;
    // Bottom sheets: top corners 20. Snack bars: inverse with 15 px onInverse text.
    static constexpr qreal sheetRadius = 20;
    static constexpr qreal snackTextSize = 15;
};

ZdTheme zdTheme(bool dark);

// Makes the light or dark theme the application's: Fusion style, the palette,
// the app font. Every widget gets a palette change and redraws.
void applyZdTheme(bool dark);
// Whether the application's theme is dark (the last applyZdTheme).
bool appThemeIsDark();

// Announces every applyZdTheme, also to widgets that are not shown yet.
class ZdThemeNotifier : public QObject {
    Q_OBJECT
public:
    static ZdThemeNotifier *instance();
signals:
    void changed(bool dark);
};

// Whether the platform prefers dark. Qt 6.4 has no colour-scheme hint, so the
// platform palette is read once, before the app's own theme replaces it.
bool platformIsDark();

namespace ZdContext {
// The palette of the nearest theme: a subtree marked with setThemeScope, else
// the application's theme.
const ZdColors &c(const QWidget *widget);
bool isDark(const QWidget *widget);
} // namespace ZdContext

inline const ZdColors &zdc(const QWidget *widget) { return ZdContext::c(widget); }

// Gives a subtree its own theme (the gallery shows both side by side).
void setThemeScope(QWidget *root, bool dark);

// Calls restyle now and again whenever the widget's theme may have changed
// (palette changes, a new parent). For widgets whose looks are not painted
// from the palette at paint time (fonts and palettes of Qt's own widgets).
void onThemeChange(QWidget *widget, std::function<void()> restyle);
