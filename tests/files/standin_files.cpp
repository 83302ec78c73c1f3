/*
 * Runs the server inside the test process on a temporary data folder and passes the tests' calls
 * on to it. The constructor starts it, then creates one member and an organisation for that
 * member, and the later calls rely on those two ids.
 */
#include "standin_files.h"

#include "files.h"
#include "records.h"
#include "standin.h"

#include <QTemporaryDir>
#include <stdexcept>

struct FileServer::Impl {
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first and the data folder is removed once the server
    // is gone.
    std::unique_ptr<StandinServer> server;
    QString member, org;
};

FileServer::FileServer() : d(std::make_unique<Impl>()) {
    StandinOptions o;
    o.dataDir = d->dir.path();
    o.passwordCost = PasswordCost::lowest();
    d->server = std::make_unique<StandinServer>(o);
    QString error;
    if (!d->server->start(&error)) throw std::runtime_error("stand-in did not start: " + error.toStdString());
    d->member = d->server->createUser(QStringLiteral("mira@example.com"), QStringLiteral("correct horse 7"),
                                      QStringLiteral("Mira"), QStringLiteral("Rao"), QStringLiteral("Site engineer"));
    d->org = d->server->createOrg(QStringLiteral("Rao Builders"), d->member);
}

FileServer::~FileServer() = default;

QString FileServer::baseUrl() const { return d->server->baseUrl().toString(); }

std::pair<QString, QString> FileServer::memberTokens() {
    const TokenPair pair = d->server->signIn(d->member);
    return {pair.access, pair.refresh};
}

QJsonObject FileServer::storeFile(const QString &name, const QByteArray &data) {
    // The store gives back just an id; the record is then read from the server's database under
    // it.
    const QString id = files::store(*d->server, d->org, d->member, name, QByteArray(), data);
    return records::storedFile(d->server->db(), id);
}

void FileServer::failNext(const QByteArray &method, const QString &path, int status) {
    d->server->faults().failNext(method, path, status);
}

int FileServer::count(const QByteArray &method, const QString &path) const {
    return d->server->faults().count(method, path);
}
