#include "write_path.h"

#include "database.h"
#include "live_hub.h"
#include "rights.h"

namespace writes {

namespace {

// A key is kept for a day: long enough for any retry of one opened form.
constexpr qint64 kKeptSeconds = 24 * 3600;

// The first answer to the user's key, when it is still kept.
std::optional<QSqlRecord> earlierAnswer(RequestContext &ctx, const QString &key) {
    const QString since = isoTime(ctx.now().addSecs(-kKeptSeconds));
    return ctx.db.one("SELECT * FROM request_keys WHERE user_id = ? AND key = ? AND created_at > ?",
                      {ctx.me().id, key, since});
}

HttpReply replay(RequestContext &ctx, const QSqlRecord &row) {
    if (row.value("method").toString() != QString::fromLatin1(ctx.request.method) ||
        row.value("path").toString() != ctx.request.path)
        throw Refusal{422, "key_reused", "This request key was used for another request.", {}};
    // Someone who has left the company gets nothing of it, not even an old answer.
    const QString orgId = row.value("org_id").toString();
    if (!orgId.isEmpty()) rights::requireMember(ctx, orgId);
    HttpReply reply;
    // A repeat creates nothing: it gets the first answer's record with 200, as a read would.
    const int status = row.value("status").toInt();
    reply.status = status == 201 ? 200 : status;
    reply.contentType = row.value("content_type").toByteArray();
    reply.body = row.value("body").toByteArray();
    return reply;
}

void keep(RequestContext &ctx, const QString &key, const HttpReply &reply) {
    ctx.db.run("INSERT OR REPLACE INTO request_keys (user_id, key, method, path, org_id, status, content_type, body,"
               " created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {ctx.me().id, key, QString::fromLatin1(ctx.request.method), ctx.request.path,
                ctx.checkedOrg.isEmpty() ? QVariant() : QVariant(ctx.checkedOrg), reply.status,
                QString::fromLatin1(reply.contentType), reply.body, isoTime(ctx.now())});
}

} // namespace

HttpReply run(RequestContext &ctx, const std::function<HttpReply()> &write) {
    const QString key = ctx.user ? QString::fromUtf8(ctx.request.header("Idempotency-Key")).trimmed() : QString();
    HttpReply reply;
    ctx.live().hold();
    try {
        ctx.db.transaction([&] {
            if (!key.isEmpty())
                if (const auto earlier = earlierAnswer(ctx, key)) {
                    reply = replay(ctx, *earlier);
                    return;
                }
            reply = write();
            // Only a success is kept: a form that was refused is corrected and sent again.
            if (!key.isEmpty() && reply.status >= 200 && reply.status < 300) keep(ctx, key, reply);
        });
    } catch (...) {
        ctx.live().release(false);
        throw;
    }
    ctx.live().release(true);
    return reply;
}

} // namespace writes
