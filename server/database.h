#pragma once
// The stand-in's SQLite store. Every statement goes through run/one/all with bound
// values; input never becomes part of the SQL text.
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>
#include <QPair>
#include <QStringList>

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating when needed) the file and brings its schema up to date.
    bool open(const QString &path, QString *error = nullptr);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }

    // Runs one statement with positional (?) bound values; throws DbError on failure.
    // A null QString binds as the empty text; pass QVariant() for SQL NULL.
    QSqlQuery run(const QString &sql, const QVariantList &values = {});
    std::optional<QSqlRecord> one(const QString &sql, const QVariantList &values = {});
    QList<QSqlRecord> all(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    // Columns of one row set by its id, every value bound; nothing runs when there are none.
    // Table and column names are literals of our own code, never text from a request; a
    // name that is not a plain lower-case identifier is refused.
    using ColumnValues = QList<QPair<const char *, QVariant>>;
    void update(const char *table, const QVariant &id, const ColumnValues &columns);

    // Runs fn inside one transaction; rolls back when it throws (and re-throws).
    void transaction(const std::function<void()> &fn);

    int schemaVersion();
    bool isEmpty(); // no users at all: a fresh data folder

    // The server's clock, so that records built from rows see the same time as the
    // requests (tests move it); the wall clock until one is set.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

private:
    void migrate();

    QString m_connection;
    QString m_path;
    int m_depth = 0;
    std::function<QDateTime()> m_clock;
};

// The schema as numbered steps (schema.cpp). Step n brings version n-1 to n; a new area
// appends a step at the end, never edits an old one, so existing data folders migrate.
const QList<QStringList> &schemaSteps();
