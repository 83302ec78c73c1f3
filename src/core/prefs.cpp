/*
 * Implements the stored preferences on QSettings and the lookup of the in-memory ones; in both, a
 * missing key gives nullopt.
 */
#include "prefs.h"

SettingsPrefs::SettingsPrefs() : settings_(std::make_unique<QSettings>()) {}

SettingsPrefs::SettingsPrefs(const QString &fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

std::optional<QString> SettingsPrefs::get(const QString &key) const {
    const QVariant v = settings_->value(key);
    // An invalid variant means the key is absent, which keeps it apart from a stored empty string.
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

void SettingsPrefs::set(const QString &key, const QString &value) { settings_->setValue(key, value); }
void SettingsPrefs::remove(const QString &key) { settings_->remove(key); }
// Writes pending changes out now instead of waiting for QSettings to do it.
void SettingsPrefs::flush() { settings_->sync(); }

std::optional<QString> MemoryPrefs::get(const QString &key) const {
    const auto it = values_.constFind(key);
    if (it == values_.constEnd()) return std::nullopt;
    return *it;
}
