#include "database.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

Database::Database() : m_connection("standin-" + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

Database::~Database() { close(); }

bool Database::open(const QString &path, QString *error) {
    close();
    m_path = path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error) *error = db.lastError().text();
            return false;
        }
    }
    try {
        run("PRAGMA foreign_keys = ON");
        run("PRAGMA journal_mode = WAL");
        migrate();
    } catch (const DbError &e) {
        if (error) *error = QString::fromUtf8(e.what());
        close();
        return false;
    }
    return true;
}

void Database::close() {
    if (QSqlDatabase::contains(m_connection)) {
        {
            // The handle lives in its own block because Qt expects no QSqlDatabase copy to be in
            // use when removeDatabase() runs. Passing false stops database() from reopening a
            // closed connection.
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.prepare(sql)) throw DbError(("prepare failed: " + q.lastError().text()).toStdString());
    for (const QVariant &v : values) {
        // A null QString is an empty text here; SQL NULL is asked for with QVariant().
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q.addBindValue(QString(""));
        else
            q.addBindValue(v);
    }
    if (!q.exec()) throw DbError(("statement failed: " + q.lastError().text()).toStdString());
    return q;
}

namespace {

bool isPlainName(const char *name) {
    if (!name || !*name) return false;
    // A digit is accepted only after the first character: step_2 passes, while 2step and Step are
    // refused. Names cannot be bound as values, hence this check.
    for (const char *c = name; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || *c == '_' || (c != name && *c >= '0' && *c <= '9'))) return false;
    return true;
}

} // namespace

void Database::update(const char *table, const QVariant &id, const ColumnValues &columns) {
    if (columns.isEmpty()) return;
    if (!isPlainName(table)) throw DbError("update: not a table name");
    QString sql = QStringLiteral("UPDATE %1 SET ").arg(QLatin1String(table));
    QVariantList values;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (!isPlainName(columns[i].first)) throw DbError("update: not a column name");
        if (i > 0) sql += QLatin1String(", ");
        sql += QLatin1String(columns[i].first) + QLatin1String(" = ?");
        values.append(columns[i].second);
    }
    // The id goes last, to match the final placeholder: two columns give SET a = ?, b = ? WHERE id
    // = ? with three values.
    values.append(id);
    run(sql + QLatin1String(" WHERE id = ?"), values);
}

std::optional<QSqlRecord> Database::one(const QString &sql, const QVariantList &values) {
    QSqlQuery q = run(sql, values);
    if (!q.next()) return std::nullopt;
    return q.record();
}

QList<QSqlRecord> Database::all(const QString &sql, const QVariantList &values) {
    QSqlQuery q = run(sql, values);
    QList<QSqlRecord> rows;
    while (q.next()) rows.append(q.record());
    return rows;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values) {
    QSqlQuery q = run(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

void Database::transaction(const std::function<void()> &fn) {
    // Nested calls join the outer transaction.
    if (m_depth > 0) {
        fn();
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) throw DbError("cannot begin a transaction");
    ++m_depth;
    try {
        fn();
    } catch (...) {
        // The depth drops before the rollback and the rethrow, so the next call starts a real
        // transaction again instead of joining one that has ended.
        --m_depth;
        db.rollback();
        throw;
    }
    --m_depth;
    if (!db.commit()) {
        db.rollback();
        throw DbError("commit failed");
    }
}

int Database::schemaVersion() { return scalar("SELECT COALESCE(MAX(version), 0) FROM schema_version").toInt(); }

bool Database::isEmpty() { return scalar("SELECT COUNT(*) FROM users").toInt() == 0; }

void Database::migrate() {
    run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL, applied_at TEXT NOT NULL)");
    const QList<QStringList> &steps = schemaSteps();
    // The version doubles as the index of the next step: at version 2, steps.at(2) runs and
    // records 3. Each step commits together with its version row, so a failure keeps the steps
    // before it.
    for (int version = schemaVersion(); version < steps.size(); ++version) {
        transaction([&] {
            for (const QString &sql : steps.at(version)) run(sql);
            run("INSERT INTO schema_version (version, applied_at) VALUES (?, datetime('now'))", {version + 1});
        });
    }
}
