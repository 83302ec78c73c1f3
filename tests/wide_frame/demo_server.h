#pragma once
// The in-process stand-in with the demo company, behind a face of its own:
// its headers name a Router of their own, so they stay out of the files that
// use the client's router.
#include <QString>
#include <memory>

class DemoServer {
public:
    static inline const QString password = QStringLiteral("demo-password-1");
    static inline const QString owner = QStringLiteral("owner@demo.zandrel.test");
    static inline const QString member = QStringLiteral("kabir@demo.zandrel.test");

    explicit DemoServer(const QString &dataDir);
    ~DemoServer();
    bool start();
    QString baseUrl() const;
    QString userId(const QString &email) const;
    // A second company for the user, who owns it.
    QString addCompany(const QString &name, const QString &ownerId);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
