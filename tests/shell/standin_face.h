#pragma once
// The in-process stand-in behind a face of its own: its headers name a Router
// of their own, so they stay out of the files that use the client's router.
#include <QByteArray>
#include <QString>
#include <memory>

class ShellStandin {
public:
    // A fresh data folder; with `demo` the demo company is seeded.
    explicit ShellStandin(bool demo = false, const QString &demoPassword = {});
    ~ShellStandin();
    QString baseUrl() const;
    QString createUser(const QString &email, const QString &password, const QString &first, const QString &last);
    QString createOrg(const QString &name, const QString &ownerId);
    void addMember(const QString &orgId, const QString &userId);
    // The next GETs of the path (relative to /api/v1) answer 200 with this body.
    void answerGets(const QString &path, const QByteArray &body, int times = 1000);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
