#pragma once
// The in-process stand-in behind a face of its own: its headers name a Router
// of their own, so they stay out of the files that use the client's router.
#include <QString>
#include <memory>

class StandinFace {
public:
    explicit StandinFace(const QString &dataDir);
    ~StandinFace();
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const;
    QString baseUrl() const;
    QString createUser(const QString &email, const QString &password, const QString &first, const QString &last);
    QString createOrg(const QString &name, const QString &ownerId);
    QString joinCode(const QString &orgId) const;
    QString lastCodeFor(const QString &email) const;
    // The owner lets every waiting user of the company in.
    void admitAll(const QString &orgId);
    // The next GET of the path answers this body instead of the server's own.
    void answerNext(const QString &path, const QByteArray &body);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
