// The demo's inbox and dashboard: notices of every look (read and unread) for
// the owner and Asha, the owner's own tasks in each state, a task she gave
// that was declined, and a second company so the company switch shows.
#include "demo_seed_inbox.h"

#include "database.h"
#include "fields.h"
#include "standin.h"

#include <QDate>

namespace {

// Writes the demo's extra rows for one company, mostly straight into the tables. The constructor
// looks up the people once and fixes now and today, so the ages and due dates worked out here
// start from the same moment. ownersWork must run before notices, because notices finds its target
// tasks by title. The object only refers to the server and its database, so both must outlive it.
class DemoInbox {
public:
    // Members are set up in the order they are declared, not in the order of this list, so db must
    // stay declared before today, whose value is worked out through db.
    DemoInbox(StandinServer &server, const QString &org)
        : server(server), db(server.db()), org(org), now(server.now()), today(fields::companyToday(db, org)) {
        owner = person("owner");
        asha = person("asha");
        ravi = person("ravi");
        meera = person("meera");
        kabir = person("kabir");
    }

    void ownersWork();
    void notices();
    void secondCompany();

private:
    // Joins the short name to the demo's mail domain and searches users by that email, without a
    // company filter. The people must be seeded before this object is built, since the constructor
    // calls this for each id it keeps.
    QString person(const char *name) {
        return db.scalar("SELECT id FROM users WHERE email = ?", {QString(name) + "@demo.zandrel.test"}).toString();
    }
    QString project(const char *name) {
        return db.scalar("SELECT id FROM projects WHERE org_id = ? AND name = ?", {org, QString(name)}).toString();
    }
    // The company filter matters: secondCompany adds a general project to another company, so the
    // kind alone would match more than one row.
    QString general() {
        return db.scalar("SELECT id FROM projects WHERE org_id = ? AND kind = 'general'", {org}).toString();
    }
    // Matches the whole title within the company, so a title reworded in ownersWork must be
    // reworded in notices too, or the notice loses its task.
    QString task(const char *title) {
        return db.scalar("SELECT id FROM tasks WHERE org_id = ? AND title = ?", {org, QString(title)}).toString();
    }
    // Counts back from the fixed now: at(72) is 259,200 seconds, or three days, earlier.
    QString at(qint64 hoursAgo) const { return isoTime(now.addSecs(-3600 * hoursAgo)); }
    // Counts from the company's own today: -2 gives the date two days before it, 0 gives today
    // itself. With nullopt the result is a null value, so the task is stored with no due date.
    QVariant day(std::optional<int> fromToday) const {
        return fromToday ? QVariant(today.addDays(*fromToday).toString(Qt::ISODate)) : QVariant();
    }
    // The earlier status is a variant so that a created event can store null there; the later
    // events pass the status the task was in.
    void event(const QString &taskId, const char *type, const QString &actor, const QVariant &from, const QString &to,
               int hoursAgo, const QString &note = {}) {
        db.run("INSERT INTO task_events (id, task_id, type, actor_id, from_status, to_status, note, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), taskId, type, actor, from, to, note, at(hoursAgo)});
    }

    StandinServer &server;
    Database &db;
    const QString org;
    QString owner, asha, ravi, meera, kabir;
    // Read once when the object is built, so the gaps between a task's created, started and
    // submitted times stay exact.
    const QDateTime now;
    const QDate today;
};

void DemoInbox::ownersWork() {
    struct OwnTask {
        const char *title, *status, *priority;
        QString project, assignee, creator;
        std::optional<int> due; // days from today
        const char *dueTime; // or none
        const char *holdReason;
        bool declined;
    };
    const QString sharma = project("Sharma residence");
    const QString lotus = project("Lotus cafe fit-out");
    // May be empty when the company has no such project; the landlord task then falls back to the
    // general project.
    const QString boutique = project("Bloom boutique");
    const OwnTask seeds[] = {
        {"Review the Sharma residence budget", "in_progress", "high", sharma, owner, owner, -2, nullptr, "", false},
        {"Call the Lotus cafe client", "todo", "none", lotus, owner, ravi, 0, "10:00", "", false},
        {"Sign the purchase orders for the week", "todo", "none", general(), owner, meera, 1, nullptr, "", false},
        {"Plan the hiring for next quarter", "todo", "none", general(), owner, owner, std::nullopt, nullptr, "", false},
        {"Meet the boutique landlord", "on_hold", "none", boutique.isEmpty() ? general() : boutique, owner, owner, 3,
         nullptr, "Waiting for the client", false},
        {"Approve the living room colours", "submitted", "none", sharma, owner, asha, 0, nullptr, "", false},
        {"Order the lighting samples", "todo", "none", general(), meera, owner, 4, nullptr, "", true},
    };
    // Task numbers count up within a company. The highest one is read once and raised before each
    // insert, so a company whose last task is 40 gets 41 to 47 here, and one with no tasks starts
    // at 1. No other task may be added to the company during the loop.
    int number = db.scalar("SELECT COALESCE(MAX(number), 0) FROM tasks WHERE org_id = ?", {org}).toInt();
    // Project work stands in the project's step under way (the first one not finished).
    const auto stepOf = [&](const QString &projectId) {
        // The lowest position that is neither finished nor left out wins. The result stays a
        // variant, so it can go into step_id as it comes.
        return db.scalar("SELECT id FROM plan_steps WHERE project_id = ? AND state NOT IN ('finished', 'left_out')"
                         " ORDER BY position LIMIT 1",
                         {projectId});
    };
    for (const OwnTask &t : seeds) {
        const QString id = newId();
        const QString status = t.status;
        const bool started = status != "todo";
        // General work is not tied to a plan step, so its step is null. This also covers the
        // landlord task when it has fallen back to the general project.
        const QVariant step = t.project == general() ? QVariant() : stepOf(t.project);
        // The times follow one history: created 72 hours ago, started 30, held 8 or submitted 2
        // hours ago. Times that do not apply to the status stay null. The hours must agree with
        // those in the events below, or the task and its history would tell different stories.
        db.run("INSERT INTO tasks (id, org_id, project_id, step_id, number, title, description, status, priority, "
               "assignee_id,"
               " created_by, needs_approval, hold_reason, due_date, due_time, is_declined, decline_reason, started_at,"
               " submitted_at, held_at, declined_at, created_at, updated_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {id,
                org,
                t.project,
                step,
                ++number,
                t.title,
                "",
                status,
                t.priority,
                t.assignee,
                t.creator,
                t.holdReason,
                day(t.due),
                t.dueTime ? QVariant(t.dueTime) : QVariant(),
                t.declined ? 1 : 0,
                t.declined ? "The supplier is closed this week." : "",
                started ? QVariant(at(30)) : QVariant(),
                status == "submitted" ? QVariant(at(2)) : QVariant(),
                status == "on_hold" ? QVariant(at(8)) : QVariant(),
                t.declined ? QVariant(at(6)) : QVariant(),
                at(72),
                at(2)});
        event(id, "created", t.creator, QVariant(), "todo", 72);
        // The submitted and held events below leave from in_progress, so this one has to come
        // first in the history. A submitted task ends with three events: created, started,
        // submitted.
        if (started) event(id, "started", t.assignee, "todo", "in_progress", 30);
        if (status == "submitted") event(id, "submitted", t.assignee, "in_progress", "submitted", 2);
        if (status == "on_hold") event(id, "held", t.assignee, "in_progress", "on_hold", 8, t.holdReason);
        if (t.declined) event(id, "declined", t.assignee, "todo", "todo", 6, "The supplier is closed this week.");
    }
}

// Every look of the inbox, read and unread, for the owner and for Asha; among
// them a summary (a target the client does not open) and a task notice
// without its task.
void DemoInbox::notices() {
    // One row for the notifications table. The target is a variant so that it can be null, and an
    // empty actor means that no person caused the notice.
    struct Notice {
        QString user;
        const char *type, *title, *body, *targetType;
        QVariant target;
        QString actor;
        int hoursAgo;
        bool read;
    };
    const QString farhan = person("farhan");
    // Only a request still pending is taken, so the notice leads to one the owner can still
    // answer.
    const QVariant pending = db.scalar(
        "SELECT id FROM join_requests WHERE org_id = ? AND user_id = ? AND status = 'pending'", {org, farhan});
    // This task and the next come from ownersWork, while the counter elevation task is not written
    // by this class and has to be seeded earlier.
    const QString budget = task("Review the Sharma residence budget");
    const QString colours = task("Approve the living room colours");
    const QString counter = task("Draw the counter elevation");
    // The bodies are fixed texts and are not counted from the tasks. Ages are in hours, so 24 * 6
    // puts a notice six days back.
    const Notice seeds[] = {
        {owner, "daily_summary", "Your day", "3 tasks due today, 1 late", "summary", QVariant(), QString(), 1, false},
        {owner, "task_overdue", "A task is late", "Review the Sharma residence budget", "task", budget, QString(), 7,
         false},
        {owner, "po_missing", "A purchase has no order", "Lotus cafe fit-out: pendant lights", "project",
         project("Lotus cafe fit-out"), meera, 12, false},
        {owner, "join_requested", "Farhan Qureshi asks to join", "Demo Interiors", "join_request", pending, farhan, 5,
         false},
        {owner, "task_comment", "A note on your task", "The client likes the warmer white.", "task", colours, asha, 2,
         false},
        {owner, "task_returned", "Task sent back", "Approve the living room colours", "task", colours, asha, 30, true},
        {owner, "task_approved", "Task approved", "Prepare the false ceiling drawing", "task",
         task("Prepare the false ceiling drawing"), asha, 24 * 6, true},
        {owner, "task_assigned", "A new task for you", "Plan the hiring for next quarter", "task", QVariant(),
         QString(), 24 * 3, true},
        {asha, "daily_summary", "Your day", "2 tasks due today", "summary", QVariant(), QString(), 1, false},
        {asha, "task_overdue", "A task is late", "Draw the counter elevation", "task", counter, QString(), 8, false},
        {asha, "task_returned", "Task sent back", "Collect the brand guidelines", "task",
         task("Collect the brand guidelines"), owner, 24 * 2, true},
        {asha, "purchase_rejected", "Purchase request rejected", "Marble for the counter: over budget", "purchase",
         db.scalar("SELECT id FROM purchases WHERE org_id = ? ORDER BY number LIMIT 1", {org}), owner, 24 * 5, true},
        {asha, "project_people", "You check a project's steps", "Sharma residence", "project",
         project("Sharma residence"), owner, 24 * 20, true},
        {asha, "quotation_sent", "Quotation sent", "Show flat for Lakeview Apartments", "quotation",
         db.scalar("SELECT id FROM quotations WHERE org_id = ? ORDER BY number LIMIT 1", {org}), owner, 24 * 7, true},
        {asha, "task_assigned", "A new task for you", "Sketch the display wall", "task", QVariant(), owner, 24 * 4,
         true},
        {asha, "inventory_moved", "Stock moved", "Plywood to the Orchid site", "inventory", QVariant("x1"), meera,
         24 * 8, true},
    };
    // An empty actor is turned into null here, so the column holds either a user's id or nothing,
    // never an empty string.
    for (const Notice &n : seeds)
        db.run("INSERT INTO notifications (id, user_id, org_id, type, title, body, actor_id, target_type, target_id, "
               "is_read,"
               " created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), n.user, org, n.type, n.title, n.body, n.actor.isEmpty() ? QVariant() : QVariant(n.actor),
                n.targetType, n.target, n.read ? 1 : 0, at(n.hoursAgo)});
}

// Ravi's own workshop, where the owner and Asha help out.
void DemoInbox::secondCompany() {
    const QString workshop = server.createOrg("Kulkarni Woodworks", ravi);
    // Both must be members of the workshop as well, otherwise they would belong to one company
    // only and have nothing to switch to.
    server.addMember(workshop, owner, "member");
    server.addMember(workshop, asha, "member");
    // The workshop gets a general project under its founder, dated 20 days back so that it does
    // not look newly made.
    db.run("INSERT INTO projects (id, org_id, kind, name, color, status, manager_id, created_at, updated_at)"
           " VALUES (?, ?, 'general', 'General work', '#607D8B', 'active', ?, ?, ?)",
           {newId(), workshop, ravi, at(24 * 20), at(24 * 20)});
}

} // namespace

void seedInboxAndHomeDemo(StandinServer &server, const QString &org) {
    DemoInbox demo(server, org);
    // Has to stay ahead of notices, which looks up two of the tasks written here.
    demo.ownersWork();
    demo.notices();
    demo.secondCompany();
}
