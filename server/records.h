#pragma once
// The JSON forms of the records the client reads. Every key of a record is present
// (null where there is no value); ids are texts, times ISO-8601 with an offset.
#include <QJsonObject>
#include <QJsonValue>
#include <QSqlRecord>
#include <QString>

class Database;

namespace records {

QJsonValue text(const QSqlRecord &row, const QString &column); // null when the column is NULL

QJsonObject userBrief(const QSqlRecord &userRow);
QJsonValue userBrief(Database &db, const QString &userId); // null when there is no such user
QJsonObject me(const QSqlRecord &userRow);
QJsonObject me(Database &db, const QString &userId);
// A company as one of the user's own; the join code only for its owner.
QJsonObject organisation(Database &db, const QSqlRecord &orgRow, const QString &myRole);
QJsonObject membership(Database &db, const QSqlRecord &membershipRow);
QJsonObject joinRequest(Database &db, const QSqlRecord &requestRow);
QJsonObject storedFile(Database &db, const QSqlRecord &fileRow);
QJsonObject storedFile(Database &db, const QString &fileId);
QString fileUrl(const QString &fileId); // the download address, beginning with /api/

QString fullName(const QString &first, const QString &last);

} // namespace records
