#pragma once
#include <QHash>
#include <QSettings>
#include <QString>
#include <memory>
#include <optional>

// The per-user key-value store of strings: "server", "org", "theme" and
// "home_whose". main() loads the real one; tests use MemoryPrefs.
class Prefs {
public:
    virtual ~Prefs() = default;
    virtual std::optional<QString> get(const QString &key) const = 0;
    virtual void set(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
    // Writes pending changes out (before the process ends on its own).
    virtual void flush() {}

    QString value(const QString &key, const QString &fallback = {}) const { return get(key).value_or(fallback); }
};

class SettingsPrefs final : public Prefs {
public:
    SettingsPrefs(); // the application's own QSettings scope
    explicit SettingsPrefs(const QString &fileName); // an INI file (tests, second instances)
    std::optional<QString> get(const QString &key) const override;
    void set(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    void flush() override;

private:
    std::unique_ptr<QSettings> settings_;
};

class MemoryPrefs final : public Prefs {
public:
    std::optional<QString> get(const QString &key) const override;
    void set(const QString &key, const QString &value) override { values_.insert(key, value); }
    void remove(const QString &key) override { values_.remove(key); }

private:
    QHash<QString, QString> values_;
};
