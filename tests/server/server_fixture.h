#pragma once
// A stand-in server on port 0 in a fresh folder, and a small HTTP client that talks to
// it over real sockets.
#include "standin.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

struct Reply {
    int status = 0; // 0: no answer
    QByteArray body;
    HeaderList headers;
    QJsonObject obj() const;
    QJsonArray list() const;
    QJsonObject error() const { return obj().value("error").toObject(); }
    QString errorField(const QString &key) const; // first message under error.fields[key]
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    StandinOptions options() const;
    void startServer(); // (re)starts on the same data folder
    StandinServer &server() { return *m_server; }

    Reply call(const QByteArray &method, const QString &path, const QJsonObject &body = {}, const QString &token = {},
               const HeaderList &headers = {});
    Reply send(const QByteArray &method, const QString &path, const QByteArray &body, const QByteArray &contentType,
               const QString &token = {}, const HeaderList &headers = {});
    Reply get(const QString &path, const QString &token = {}) { return call("GET", path, {}, token); }
    Reply post(const QString &path, const QJsonObject &body, const QString &token = {}) {
        return call("POST", path, body, token);
    }

    // Signs in over HTTP; gives (access, refresh).
    std::pair<QString, QString> login(const QString &email, const QString &password);
    // The e-mailed code flow of a new account: send, read the mail, verify.
    void verifyEmail(const QString &email);

    QTemporaryDir m_dir;
    int m_accessTtl = 900;
    qint64 m_uploadLimit = 25 * 1024 * 1024;
    bool m_testControl = false;
    PasswordCost m_passwordCost = PasswordCost::lowest(); // quick under the sanitizers
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};
