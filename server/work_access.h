#pragma once
// Finding a record for the signed-in user: it must exist and belong to one of the
// user's companies; otherwise 404, so another company's records are not even confirmed.
#include "database.h"
#include "fields.h"
#include "http_util.h"
#include "rights.h"
#include "router.h"
#include "standin.h"

#include <QSqlRecord>

namespace work {

struct Found {
    QSqlRecord row;
    QString role; // the user's role in the record's company
};

// table is one of a fixed set of names given by our own code, never by a request.
inline Found findInOrg(RequestContext &ctx, const char *table, const QString &id) {
    const auto row = ctx.db.one(QString("SELECT * FROM %1 WHERE id = ?").arg(QLatin1String(table)), {id});
    if (!row) throw Refusal::notFound();
    const QString role = rights::requireMember(ctx, row->value("org_id").toString());
    return {*row, role};
}

// The day it is now for the company (its own time zone), as YYYY-MM-DD.
inline QString today(RequestContext &ctx, const QString &orgId) {
    return fields::companyToday(ctx.db, orgId).toString(Qt::ISODate);
}

// "%", "_" and the escape itself lose their meaning in a LIKE pattern (used with ESCAPE '\').
inline QString likeContains(const QString &text) {
    QString out;
    for (const QChar c : text) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return '%' + out + '%';
}

} // namespace work
