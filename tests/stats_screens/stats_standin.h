#pragma once
// The in-process stand-in with its demo company, behind a face of its own: its
// headers name a Router of their own, so they stay out of the screen tests.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class StatsStandin {
public:
    explicit StatsStandin(const QString &demoPassword);
    ~StatsStandin();
    QString baseUrl() const;
    QString userId(const QString &email) const;
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    void run(const QString &sql, const QVariantList &values = {});
    // The next requests of the method and path (relative to /api/v1) answer this.
    void failNext(const QByteArray &method, const QString &path, int status, const QByteArray &body = {}, int times = 1);
    // The next such request is answered only after the delay.
    void delayNext(const QByteArray &method, const QString &path, int delayMs);
    // How many requests began with the path, and the queries of those that did.
    int count(const QByteArray &method, const QString &path) const;
    QStringList queries(const QByteArray &method, const QString &path) const;
    void clearLog();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
