#include "server_fixture.h"

#include "test_support.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>

// A body that is not a JSON object gives an empty object here and not an error, so a test sees
// missing values.
QJsonObject Reply::obj() const { return QJsonDocument::fromJson(body).object(); }
QJsonArray Reply::list() const { return QJsonDocument::fromJson(body).array(); }

QString Reply::errorField(const QString &key) const {
    return error().value("fields").toObject().value(key).toArray().first().toString();
}

void ServerTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_nam = std::make_unique<QNetworkAccessManager>();
    startServer();
}

void ServerTest::TearDown() {
    // The client goes before the server, so its connections close while the other end still
    // exists.
    m_nam.reset();
    m_server.reset();
}

StandinOptions ServerTest::options() const {
    StandinOptions o;
    o.dataDir = m_dir.path();
    o.accessTtlSeconds = m_accessTtl;
    o.uploadLimit = m_uploadLimit;
    o.testControl = m_testControl;
    o.passwordCost = m_passwordCost;
    return o;
}

void ServerTest::startServer() {
    // The old server is destroyed before the new one is built, so the two never hold the same data
    // folder at once.
    m_server.reset();
    // A fresh client too: its pooled connections belonged to the old server.
    m_nam = std::make_unique<QNetworkAccessManager>();
    m_server = std::make_unique<StandinServer>(options());
    QString error;
    ASSERT_TRUE(m_server->start(&error)) << error.toStdString();
}

Reply ServerTest::send(const QByteArray &method, const QString &path, const QByteArray &body,
                       const QByteArray &contentType, const QString &token, const HeaderList &headers) {
    QUrl url = m_server->baseUrl();
    const QString full = path.startsWith("/api/") || path.startsWith("/__") ? path : "/api/v1" + path;
    // The query is split off because setPath would encode the question mark as part of the path:
    // "/me/badges/?org=5" becomes that path and the query "org=5".
    const qsizetype q = full.indexOf('?');
    url.setPath(q < 0 ? full : full.left(q), QUrl::TolerantMode); // a path may carry its own %-escapes
    if (q >= 0) url.setQuery(full.mid(q + 1));
    QNetworkRequest request(url);
    if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    for (const auto &[name, value] : headers) request.setRawHeader(name, value);
    QPointer<QNetworkReply> reply = m_nam->sendCustomRequest(request, method, body);
    testing_support::waitUntil([&] { return !reply || reply->isFinished(); }, std::chrono::seconds(20));
    Reply out;
    if (!reply) return out;
    // Without an HTTP answer the attribute is empty and toInt gives 0, the value that stands for
    // no answer in Reply.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    for (const auto &h : reply->rawHeaderPairs()) out.headers.append(h);
    reply->deleteLater();
    return out;
}

Reply ServerTest::call(const QByteArray &method, const QString &path, const QJsonObject &body, const QString &token,
                       const HeaderList &headers) {
    // A body given with GET or DELETE is dropped; POST, PATCH and PUT send at least an empty JSON
    // object.
    const bool withBody = method == "POST" || method == "PATCH" || method == "PUT";
    return send(method, path, withBody ? QJsonDocument(body).toJson(QJsonDocument::Compact) : QByteArray(),
                withBody ? QByteArray("application/json") : QByteArray(), token, headers);
}

std::pair<QString, QString> ServerTest::login(const QString &email, const QString &password) {
    const Reply r = post("/auth/login/", {{"email", email}, {"password", password}});
    // An ASSERT needs a function that returns void, so a failed login is recorded here and empty
    // tokens may be returned.
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    const QJsonObject tokens = r.obj().value("tokens").toObject();
    return {tokens.value("access").toString(), tokens.value("refresh").toString()};
}

void ServerTest::verifyEmail(const QString &email) {
    ASSERT_EQ(post("/auth/otp/send/", {{"email", email}, {"purpose", "register"}}).status, 200);
    const QString code = m_server->lastCodeFor(email);
    ASSERT_EQ(code.size(), 6);
    const Reply r = post("/auth/otp/verify/", {{"email", email}, {"purpose", "register"}, {"code", code}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
}
