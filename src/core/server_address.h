#pragma once
#include <QObject>
#include <QString>

class Prefs;

#ifndef ZANDREL_DEFAULT_SERVER
#define ZANDREL_DEFAULT_SERVER "http://localhost:8000"
#endif

// The server address: the preference "server" when the user has set one,
// else the default. Emits changed() only when the address really changes;
// the container rebuilds the service chain on it.
class ServerController : public QObject {
    Q_OBJECT
public:
    explicit ServerController(Prefs &prefs, QObject *parent = nullptr);

    QString address() const { return address_; }

    // Normalises the typed address, makes it the current one and stores it.
    void set(const QString &typed);

    static QString defaultAddress() { return QStringLiteral(ZANDREL_DEFAULT_SERVER); }
    // Trimmed, without trailing slashes, the default when empty, "http://" in
    // front unless it already names http or https (in any case; written lower).
    static QString normalise(const QString &typed);

signals:
    void changed(const QString &address);

private:
    Prefs &prefs_;
    QString address_;
};
