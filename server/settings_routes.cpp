// The signed-in user's notification settings. The kinds of notification and their
// labels are the server's; the client only lists them and sends back the muted keys.
#include "database.h"
#include "router.h"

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
                if (v.toString() == QLatin1String(c.key) && !muted.contains(v))
                    muted.append(v);
    }
    QJsonArray list;
    for (const Category &c : categories)
        list.append(QJsonObject{{"key", c.key}, {"label", c.label}});
    return jsonReply(QJsonObject{{"push_enabled", row ? row->value("push_enabled").toInt() != 0 : true},
                                 {"email_summary", row ? row->value("email_summary").toInt() != 0 : false},
                                 {"muted", muted},
                                 {"categories", list}});
}

} // namespace

void addSettingsRoutes(StandinRouter &router) { router.add("GET", "/me/notification-settings/", notificationSettings); }
