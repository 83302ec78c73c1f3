/*
 * Turns a light or dark choice into Qt palettes and fonts and tells widgets when it changes.
 * applyZdTheme sets the choice for the whole application, while setThemeScope marks one subtree
 * with its own, and ZdContext answers which applies to a widget: the nearest marked ancestor, else
 * the application's. Both store the choice before touching palettes, because the events that
 * follow make widgets ask ZdContext again. Widgets that need custom restyling register through
 * onThemeChange, which listens both to the notifier and to the widget's own events.
 */
#include "ui/scaffold/theme_apply.h"

#include "core/fixed_colors.h"
#include "ui/scaffold/fonts.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QWidget>
#include <optional>

namespace {

// fromRgba keeps the top byte as alpha, which the plain QColor(QRgb) constructor ignores:
// 0xFFD7E3FF gives an opaque 215, 227, 255.
QColor c(QRgb argb) { return QColor::fromRgba(argb); }

// The toolkit's scheme of a palette set. Seven roles are the palette's own;
// the rest are the tonal-palette roles of the seed 0xFF2167D1 (hue of the
// seed, chroma 48 for primary, 16 secondary, 24 tertiary at hue + 60, 4 / 8
// neutrals), tabulated once rather than computed at start.
ZdScheme schemeOf(const ZdColors &z) {
    ZdScheme s;
    s.primary = z.primary;
    s.onPrimary = z.onPrimary;
    s.surface = z.surface;
    s.onSurface = z.ink;
    s.error = z.danger;
    s.outline = z.outline;
    s.outlineVariant = z.line;
    if (!z.isDark) {
        s.primaryContainer = c(0xFFD7E3FF);
        s.onPrimaryContainer = c(0xFF001B3F);
        s.secondary = c(0xFF565E71);
        s.onSecondary = c(0xFFFFFFFF);
        s.secondaryContainer = c(0xFFDAE2F9);
        s.onSecondaryContainer = c(0xFF131C2B);
        s.tertiary = c(0xFF705575);
        s.onTertiary = c(0xFFFFFFFF);
        s.tertiaryContainer = c(0xFFFAD8FD);
        s.onTertiaryContainer = c(0xFF29132E);
        s.onError = c(0xFFFFFFFF);
        s.errorContainer = c(0xFFFFDAD6);
        s.onErrorContainer = c(0xFF410002);
        s.surfaceVariant = c(0xFFE0E2EC);
        s.onSurfaceVariant = c(0xFF44474E);
        s.inverseSurface = c(0xFF2F3036);
        s.onInverseSurface = c(0xFFF0F0F7);
        s.inversePrimary = c(0xFFACC7FF);
    } else {
        s.primaryContainer = c(0xFF04458E);
        s.onPrimaryContainer = c(0xFFD7E3FF);
        s.secondary = c(0xFFBEC6DC);
        s.onSecondary = c(0xFF283141);
        s.secondaryContainer = c(0xFF3E4759);
        s.onSecondaryContainer = c(0xFFDAE2F9);
        s.tertiary = c(0xFFDDBCE0);
        s.onTertiary = c(0xFF3F2844);
        s.tertiaryContainer = c(0xFF573E5C);
        s.onTertiaryContainer = c(0xFFFAD8FD);
        s.onError = c(0xFF690005);
        s.errorContainer = c(0xFF93000A);
        s.onErrorContainer = c(0xFFFFDAD6);
        s.surfaceVariant = c(0xFF44474E);
        s.onSurfaceVariant = c(0xFFC4C6D0);
        s.inverseSurface = c(0xFFE2E2E9);
        s.onInverseSurface = c(0xFF2F3036);
        s.inversePrimary = c(0xFF2B5EA7);
    }
    // Shadow and scrim are the same in both themes, so they stand outside the branch.
    s.shadow = fixedColors::shadow(0xFF);
    s.scrim = fixedColors::shadow(0xFF);
    return s;
}

QPalette paletteOf(const ZdColors &z, const ZdScheme &s) {
    QPalette p;
    // Each role is written to all three groups, since a palette looks up inactive and disabled
    // colours separately and a role left out would keep a default from outside the theme.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, z.page);
        p.setColor(g, QPalette::WindowText, z.ink);
        p.setColor(g, QPalette::Base, z.surface);
        p.setColor(g, QPalette::AlternateBase, z.surfaceSoft);
        p.setColor(g, QPalette::Text, z.ink);
        p.setColor(g, QPalette::Button, z.surface);
        p.setColor(g, QPalette::ButtonText, z.ink);
        p.setColor(g, QPalette::BrightText, z.onInverse);
        p.setColor(g, QPalette::Light, z.surface);
        p.setColor(g, QPalette::Midlight, z.surfaceSoft);
        p.setColor(g, QPalette::Mid, z.outline);
        p.setColor(g, QPalette::Dark, z.line);
        p.setColor(g, QPalette::Shadow, s.shadow);
        p.setColor(g, QPalette::Highlight, s.primaryContainer);
        p.setColor(g, QPalette::HighlightedText, s.onPrimaryContainer);
        p.setColor(g, QPalette::Link, z.accent);
        p.setColor(g, QPalette::LinkVisited, z.accent);
        p.setColor(g, QPalette::ToolTipBase, z.inverse);
        p.setColor(g, QPalette::ToolTipText, z.onInverse);
        p.setColor(g, QPalette::PlaceholderText, z.muted);
    }
    // Must come after the loop, which gave the disabled group the full ink; here its three text
    // roles are muted.
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, z.muted);
    return p;
}

// False until applyZdTheme first runs, so widgets asked before that count as light.
bool g_appDark = false;
std::optional<bool> g_platformDark;

const char *const kScopeProperty = "zdThemeScope";

} // namespace

ZdTheme zdTheme(bool dark) {
    ZdTheme t;
    t.colors = &ZdColors::of(dark);
    t.dark = dark;
    t.scheme = schemeOf(*t.colors);
    // The scheme has to be filled by now: the palette takes its shadow and highlight colours from
    // it.
    t.palette = paletteOf(*t.colors, t.scheme);
    t.font = zdFont(15);
    return t;
}

// Where Qt reports a colour scheme, that answer is used afresh on each call. Otherwise the window
// colour is judged once and the result kept, because after applyZdTheme the application palette is
// ours and would only echo our own choice.
bool platformIsDark() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const auto scheme = QGuiApplication::styleHints()->colorScheme();
    if (scheme != Qt::ColorScheme::Unknown) return scheme == Qt::ColorScheme::Dark;
#endif
    if (!g_platformDark) {
        // Without a GUI application there is no palette to judge, and the answer kept is light.
        const bool have = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        // Lightness runs from 0 to 255, so a window of grey 32 counts as dark and one of grey 240
        // as light.
        g_platformDark = have && QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    }
    return *g_platformDark;
}

void applyZdTheme(bool dark) {
    platformIsDark(); // read the platform's palette before ours replaces it
    static bool styled = false;
    if (!styled) {
        styled = true;
        // Done once per process. QApplication takes ownership of the style; if Fusion cannot be
        // created, the current style stays and later calls do not try again.
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    }
    // Set before the font and palette, whose change events reach filters that read it through
    // ZdContext.
    g_appDark = dark;
    const ZdTheme t = zdTheme(dark);
    QApplication::setFont(t.font);
    QApplication::setPalette(t.palette);
    // Sent even when the theme is the same as before, so calling this again restyles each
    // registered widget.
    emit ZdThemeNotifier::instance()->changed(dark);
}

ZdThemeNotifier *ZdThemeNotifier::instance() {
    // Allocated once and never deleted, so it is still there for widgets destroyed late in
    // shutdown.
    static ZdThemeNotifier *notifier = new ZdThemeNotifier;
    return notifier;
}

bool appThemeIsDark() { return g_appDark; }

namespace ZdContext {

// The nearest mark wins, so a light scope inside a dark one stays light. A null widget gets the
// application's theme.
bool isDark(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kScopeProperty);
        if (v.isValid()) return v.toBool();
    }
    return g_appDark;
}

const ZdColors &c(const QWidget *widget) { return ZdColors::of(isDark(widget)); }

} // namespace ZdContext

void setThemeScope(QWidget *root, bool dark) {
    // The mark goes on before the palette, so that handlers of the resulting events already find
    // the new scope.
    root->setProperty(kScopeProperty, dark);
    const ZdTheme t = zdTheme(dark);
    root->setPalette(t.palette);
    // A child widget normally leaves its background to its parent; the scope must fill its own, or
    // the outer theme would show through.
    root->setAutoFillBackground(true);
    // Children whose palette is already equal get no change event; tell them.
    QEvent e(QEvent::PaletteChange);
    QCoreApplication::sendEvent(root, &e);
    // This reaches descendants at any depth. A watcher inside a nested scope finds its theme
    // unchanged and does nothing.
    for (QWidget *child : root->findChildren<QWidget *>()) QCoreApplication::sendEvent(child, &e);
}

namespace {

// Runs a restyle callback for one widget and remembers the theme it last ran for. As a child of
// that widget it is deleted with it, which also ends the notifier connection.
class ThemeWatcher : public QObject {
public:
    ThemeWatcher(QWidget *w, std::function<void()> restyle) : QObject(w), widget_(w), restyle_(std::move(restyle)) {
        w->installEventFilter(this);
        connect(ZdThemeNotifier::instance(), &ZdThemeNotifier::changed, this, [this] { run(); });
    }

    void run() {
        // A restyle that sets a palette or stylesheet can send change events back into the filter;
        // the flag keeps that from recursing.
        if (busy_) return;
        busy_ = true;
        // Recorded before the callback, so events it causes compare equal to the theme being
        // applied.
        dark_ = ZdContext::isDark(widget_);
        restyle_();
        busy_ = false;
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        switch (e->type()) {
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::ParentChange:
            // Moved, or its palette resolved again under a new parent: the
            // roles it set stay, so only another theme restyles it.
            if (ZdContext::isDark(widget_) != dark_) run();
            break;
        default: break;
        }
        return false;
    }

private:
    QWidget *widget_;
    std::function<void()> restyle_;
    bool dark_ = false;
    bool busy_ = false;
};

} // namespace

// The callback also runs once before this returns, so callers need no separate first styling, but
// whatever it touches must already exist.
void onThemeChange(QWidget *widget, std::function<void()> restyle) {
    auto *watcher = new ThemeWatcher(widget, std::move(restyle));
    watcher->run();
}
