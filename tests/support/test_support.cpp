/*
 * Runs the Qt event loop until a condition holds, reads fixtures, names output files and counts
 * REST replies. The wait stays on the calling thread, so the replies and timers a condition
 * depends on are delivered inside it.
 */
#include "test_support.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace testing_support {

bool waitUntil(const std::function<bool()> &cond, std::chrono::milliseconds limit) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limit.count()) return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // qWait also carries out deferred deletes, which processEvents leaves pending; conditions
        // that wait for a widget to be gone need them.
        QTest::qWait(1);
    }
    return true;
}

QString fixturePath(const QString &name) { return QString::fromUtf8(ZANDREL_FIXTURES "/") + name; }

QByteArray readFixture(const QString &name) {
    QFile f(fixturePath(name));
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

QString outputPath(const QString &name) {
    QDir().mkpath(QString::fromUtf8(ZANDREL_TEST_OUT));
    return QString::fromUtf8(ZANDREL_TEST_OUT "/") + name;
}

std::function<int()> answersArriving(QObject *client, const QString &path) {
    auto *network = client->findChild<QNetworkAccessManager *>();
    // Shared by the connection and the returned function, so neither depends on the other's
    // lifetime. Without a network manager the count stays 0.
    auto n = std::make_shared<int>(0);
    if (network)
        QObject::connect(network, &QNetworkAccessManager::finished, client, [n, path](QNetworkReply *reply) {
            if (reply->url().path() == "/api/v1" + path) ++*n;
        });
    return [n] { return *n; };
}

} // namespace testing_support
