#pragma once
// The in-process stand-in for the file tests, behind a face of its own: the
// server's headers stay in this pair of files, apart from the client's.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <utility>

class FileServer {
public:
    FileServer(); // a fresh data folder, port 0, one company with one member
    ~FileServer();

    QString baseUrl() const;
    std::pair<QString, QString> memberTokens(); // a fresh (access, refresh)

    // Keeps a file in the company; gives its record as the server sends it.
    QJsonObject storeFile(const QString &name, const QByteArray &data);

    // Paths are relative to /api/v1.
    void failNext(const QByteArray &method, const QString &path, int status);
    int count(const QByteArray &method, const QString &path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
