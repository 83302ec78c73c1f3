#pragma once
// The in-process stand-in with the demo company, behind a face of its own:
// its headers name a Router of their own, so they stay out of the files that
// use the client's router.
#include <QByteArray>
#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ProjectStandin {
public:
    static inline const QString password = QStringLiteral("demo-password-1");
    static inline const QString owner = QStringLiteral("owner@demo.zandrel.test");

    ProjectStandin();
    ~ProjectStandin();
    QString baseUrl() const;
    QString userId(const QString &email) const;
    QString userIdByFirstName(const QString &first) const;
    QString projectId(const QString &name) const;
    // A fresh token pair (access, refresh) for a user.
    QPair<QString, QString> tokensFor(const QString &userId);
    // A company of its own with one owner, for "another company" checks.
    QString otherCompanyOwner();

    // The requests seen so far and the body of the last one, by method and path
    // prefix relative to /api/v1.
    int count(const QByteArray &method, const QString &path) const;
    std::optional<QJsonObject> lastBody(const QByteArray &method, const QString &path) const;
    // The next requests answer with this status and body.
    void failNext(const QByteArray &method, const QString &path, int status, const QByteArray &body = {},
                  int times = 1);
    // The next requests are done by the server, then lose their answer / answer this body.
    void dropAfterNext(const QByteArray &method, const QString &path, int times = 1);
    void bodyAfterNext(const QByteArray &method, const QString &path, const QByteArray &body, int times = 1);
    // A header of the last request by method and path prefix; empty when there is none.
    QByteArray lastHeader(const QByteArray &method, const QString &path, const QByteArray &name) const;
    // The same header of every such request, oldest first.
    QList<QByteArray> headers(const QByteArray &method, const QString &path, const QByteArray &name) const;
    // The plan events of a project, newest first, as "type|note".
    QStringList planEvents(const QString &projectId) const;
    QString scalar(const QString &sql, const QStringList &values) const;
    void run(const QString &sql, const QStringList &values);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
