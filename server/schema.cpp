// The stand-in's tables. Append new steps at the end; never change a step that has
// shipped, so that a data folder made by an older build migrates on start.
#include "database.h"

const QList<QStringList> &schemaSteps() {
    static const QList<QStringList> steps = {
        // 1: people, companies, sessions, codes, files
        {
            "CREATE TABLE users ("
            " id TEXT PRIMARY KEY,"
            " email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
            " password_digest TEXT NOT NULL,"
            " first_name TEXT NOT NULL DEFAULT '',"
            " last_name TEXT NOT NULL DEFAULT '',"
            " phone TEXT NOT NULL DEFAULT '',"
            " job_title TEXT NOT NULL DEFAULT '',"
            " timezone TEXT,"
            " created_at TEXT NOT NULL)",

            "CREATE TABLE orgs ("
            " id TEXT PRIMARY KEY,"
            " name TEXT NOT NULL,"
            " timezone TEXT,"
            " join_code TEXT UNIQUE,"
            " created_at TEXT NOT NULL)",

            "CREATE TABLE memberships ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,"
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " role TEXT NOT NULL,"
            " created_at TEXT NOT NULL,"
            " UNIQUE (org_id, user_id))",

            "CREATE TABLE join_requests ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,"
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " status TEXT NOT NULL,"
            " note TEXT NOT NULL DEFAULT '',"
            " reviewed_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " reviewed_at TEXT,"
            " created_at TEXT NOT NULL)",

            // Tokens are kept only as SHA-256 digests; pair links an access token to the
            // refresh token issued with it, so signing out ends both.
            "CREATE TABLE tokens ("
            " digest TEXT PRIMARY KEY,"
            " kind TEXT NOT NULL,"
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " pair TEXT NOT NULL,"
            " expires_at INTEGER NOT NULL)",
            "CREATE INDEX tokens_user ON tokens(user_id)",

            // E-mailed codes, as digests; one live code per address and purpose.
            "CREATE TABLE codes ("
            " email TEXT NOT NULL COLLATE NOCASE,"
            " purpose TEXT NOT NULL,"
            " digest TEXT NOT NULL,"
            " expires_at INTEGER NOT NULL,"
            " tries INTEGER NOT NULL DEFAULT 0,"
            " verified_at INTEGER,"
            " PRIMARY KEY (email, purpose))",

            "CREATE TABLE files ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT REFERENCES orgs(id) ON DELETE CASCADE,"
            " name TEXT NOT NULL,"
            " size INTEGER NOT NULL,"
            " content_type TEXT NOT NULL,"
            " stored_name TEXT NOT NULL,"
            " uploaded_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " created_at TEXT NOT NULL)",
        },
    };
    return steps;
}
