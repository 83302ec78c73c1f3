/*
 * Runs a StandinServer inside the test process and passes each call on to it. The server's types
 * stay behind the private Impl, so code that includes the face's header sees none of them. A
 * failed start throws from the constructor, so an object that exists has a server that started.
 */
#include "standin_face.h"

#include "standin.h"

#include <QTemporaryDir>
#include <stdexcept>

struct ShellStandin::Impl {
    // Declared before the server so that it is destroyed after it: the folder outlasts the server
    // that keeps its data there.
    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
};

ShellStandin::ShellStandin(bool demo, const QString &demoPassword) : d(std::make_unique<Impl>()) {
    StandinOptions o;
    o.dataDir = d->dir.path();
    o.passwordIterations = 1000;
    o.demo = demo;
    o.demoPassword = demoPassword;
    d->server = std::make_unique<StandinServer>(o);
    QString error;
    if (!d->server->start(&error)) throw std::runtime_error(error.toStdString());
}

// Defined here because unique_ptr needs the complete Impl to delete it.
ShellStandin::~ShellStandin() = default;

QString ShellStandin::baseUrl() const { return d->server->baseUrl().toString(); }

QString ShellStandin::createUser(const QString &email, const QString &password, const QString &first,
                                 const QString &last) {
    return d->server->createUser(email, password, first, last);
}

QString ShellStandin::createOrg(const QString &name, const QString &ownerId) {
    return d->server->createOrg(name, ownerId);
}

void ShellStandin::addMember(const QString &orgId, const QString &userId) { d->server->addMember(orgId, userId); }

void ShellStandin::answerGets(const QString &path, const QByteArray &body, int times) {
    d->server->faults().failNext("GET", path, 200, body, times);
}
