// The signed-in user's notification settings. The kinds of notification and their
// labels are the server's; the client only lists them and sends back the muted keys.
#include "database.h"
#include "http_util.h"
#include "router.h"
#include "write_path.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

struct Category {
    const char *key, *label;
};

const Category categories[] = {
    {"tasks", "Tasks given to me, sent back or approved"},
    {"task_notes", "Notes on my tasks"},
    {"due", "Tasks that are due or late"},
    {"plan", "Plan steps to check or sent back"},
    {"purchases", "Purchase requests"},
    {"expenses", "Expenses"},
    {"chat", "Chat messages"},
    {"people", "People asking to join"},
};

HttpReply notificationSettings(RequestContext &ctx) {
    const auto row = ctx.db.one("SELECT * FROM notification_settings WHERE user_id = ?", {ctx.me().id});
    QJsonArray muted;
    if (row) {
        // Only keys that are still categories, so a retired kind cannot stay muted unseen.
        const QJsonArray stored = QJsonDocument::fromJson(row->value("muted").toByteArray()).array();
        for (const QJsonValue &v : stored)
            for (const Category &c : categories)
                if (v.toString() == QLatin1String(c.key) && !muted.contains(v)) muted.append(v);
    }
    QJsonArray list;
    for (const Category &c : categories) list.append(QJsonObject{{"key", c.key}, {"label", c.label}});
    return jsonReply(QJsonObject{{"push_enabled", row ? row->value("push_enabled").toInt() != 0 : true},
                                 {"email_summary", row ? row->value("email_summary").toInt() != 0 : false},
                                 {"muted", muted},
                                 {"categories", list}});
}

bool isCategory(const QString &key) {
    for (const Category &c : categories)
        if (key == QLatin1String(c.key)) return true;
    return false;
}

// Takes {"muted": [keys]}: every key must be a known category; repeats are
// dropped, the order kept, and the other columns left as they are.
HttpReply changeNotificationSettings(RequestContext &ctx) {
    const QJsonValue given = ctx.body.value("muted");
    if (!given.isArray()) throw Refusal::field("muted", "Send the muted kinds as a list.");
    QJsonArray muted;
    for (const QJsonValue &v : given.toArray()) {
        if (!v.isString() || !isCategory(v.toString())) throw Refusal::field("muted", "Unknown kind of notification.");
        if (!muted.contains(v)) muted.append(v);
    }
    const QString text = QString::fromUtf8(QJsonDocument(muted).toJson(QJsonDocument::Compact));
    ctx.db.transaction([&] {
        ctx.db.run("INSERT INTO notification_settings (user_id, muted) VALUES (?, ?)"
                   " ON CONFLICT(user_id) DO UPDATE SET muted = excluded.muted",
                   {ctx.me().id, text});
    });
    return notificationSettings(ctx);
}

} // namespace

void addSettingsRoutes(StandinRouter &router) {
    router.add("GET", "/me/notification-settings/", notificationSettings);
    router.add("PATCH", "/me/notification-settings/", writes::path(changeNotificationSettings));
}
