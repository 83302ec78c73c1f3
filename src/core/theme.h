#pragma once
// The client's palette: every colour a component uses, by role, in one light
// and one dark set, plus the status lamps' (strong, text, tint) triples.
// Exactly two instances exist: ZdColors::light() and ZdColors::dark().
#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class Prefs;

struct LampColors {
    QColor strong; // dot, bar segment, filled icon
    QColor text; // the lamp's words
    QColor tint; // face behind them
    bool operator==(const LampColors &) const = default;
};

struct ToneColors {
    QColor face;
    QColor text;
    bool operator==(const ToneColors &) const = default;
};

struct ZdColors {
    bool isDark = false;

    QColor page, surface, surfaceSoft, fill, line, ink, inkSoft, muted, outline, primary, onPrimary, accent, ownBubble,
        danger, dangerTint, warn, warnTint, ok, okTint, chip, inverse, onInverse, disabled, onDisabled, band, onBand,
        bandMuted;

    QHash<QString, LampColors> lamps;

    // The triple of a lamp key; an unknown key gives "todo".
    LampColors lamp(const QString &key) const;
    // (face, text) of a tone name: "blue", "red", "amber", "green"; anything
    // else, "grey" included, is the neutral (chip, ink).
    ToneColors tone(const QString &name) const;

    static const ZdColors &light();
    static const ZdColors &dark();
    static const ZdColors &of(bool dark) { return dark ? ZdColors::dark() : ZdColors::light(); }

    // The fixed lamp keys, in the order the lamp table lists them.
    static const QStringList &lampKeys();
};

enum class ThemeMode { light, dark, system };

QString themeModeName(ThemeMode mode); // "light", "dark", "system"
ThemeMode themeModeFromName(const QString &); // anything but "light"/"dark" is system

// The theme mode, read from and written to the preference "theme". It emits
// only when a value really changes. `isDark()` resolves "system" through the
// platform's answer, which the caller may inject (tests, or the UI side that
// knows the platform palette).
class ThemeModeController : public QObject {
    Q_OBJECT
public:
    using SystemIsDark = std::function<bool()>;
    explicit ThemeModeController(Prefs &prefs, SystemIsDark systemIsDark = {}, QObject *parent = nullptr);

    ThemeMode mode() const { return mode_; }
    bool isDark() const { return dark_; }
    // Redraw at once in the new mode, then store its name (not awaited).
    void set(ThemeMode mode);
    // The platform's choice may have changed: re-resolve "system".
    void systemChanged();

signals:
    void modeChanged(ThemeMode mode);
    void darkChanged(bool dark);

private:
    bool resolve() const;
    Prefs &prefs_;
    SystemIsDark systemIsDark_;
    ThemeMode mode_ = ThemeMode::system;
    bool dark_ = false;
};
