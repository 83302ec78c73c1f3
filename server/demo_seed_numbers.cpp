// The demo's earlier months for the numbers screens: work finished last month
// and the month before (some late, some sent back first), expenses claimed,
// paid and still waiting in those months, and a new member with no project yet.
#include "http_util.h"
#include "standin.h"

#include <QDate>

// Writes finished tasks with their full event history, then expense claims, then the new member.
// The people and the general project must exist already. Dates hang on the first of the current
// month, so the rows always fall in the two months before it.
void seedNumbersDemo(StandinServer &server, const QString &org, const QString &password) {
    Database &db = server.db();
    const QDateTime now = server.now();
    // Counting from the first avoids short months: going back a month from the 31st would be cut
    // to a shorter month's last day and shift the dates.
    const QDate firstOfMonth(now.date().year(), now.date().month(), 1);
    auto person = [&](const char *name) {
        return db.scalar("SELECT id FROM users WHERE email = ?", {QString("%1@demo.zandrel.test").arg(name)})
            .toString();
    };
    const QString owner = person("owner");
    const QString general =
        db.scalar("SELECT id FROM projects WHERE org_id = ? AND kind = 'general'", {org}).toString();
    // A day of an earlier month: monthsBack 1 is last month. Days 3..22 stay clear
    // of this week, whatever today is.
    auto dayOf = [&](int monthsBack, int day) { return firstOfMonth.addMonths(-monthsBack).addDays(day - 1); };
    // The hour is taken as UTC, so the stamps do not depend on the machine's time zone.
    auto stamp = [](const QDate &d, int hour) { return isoTime(QDateTime(d, QTime(hour, 0), Qt::UTC)); };

    // The task is late when doneDay is after dueDay: due 10 and done 12 is two days late. sentBack
    // is the number of returned rounds before approval. doneDay less sentBack must stay above 1,
    // because the work starts on day 1 and each round takes one day before the finish.
    struct Done {
        const char *who, *title;
        int monthsBack, dueDay, doneDay, sentBack;
    };
    const Done done[] = {
        {"asha", "Draw the wardrobe shutters", 1, 6, 5, 0},     {"asha", "Prepare the lighting plan", 1, 10, 12, 1},
        {"asha", "Choose the kitchen laminate", 1, 14, 14, 0},  {"asha", "Present the bedroom concept", 2, 8, 7, 0},
        {"ravi", "Check the site for seepage", 1, 4, 9, 0},     {"ravi", "Measure the study", 1, 12, 11, 0},
        {"ravi", "Hand over the balcony", 2, 15, 20, 2},        {"meera", "Order the hinges", 1, 7, 7, 0},
        {"meera", "Compare three plywood quotes", 2, 9, 12, 1}, {"kabir", "Fit the shoe rack", 1, 5, 8, 1},
        {"kabir", "Fix the loft doors", 1, 18, 16, 0},          {"kabir", "Sand the dining table", 2, 11, 11, 0},
        {"kabir", "Polish the TV unit", 2, 19, 22, 0},
    };
    // The highest number in use, or 0 for a company without tasks; each insert raises it first.
    int number = db.scalar("SELECT COALESCE(MAX(number), 0) FROM tasks WHERE org_id = ?", {org}).toInt();
    for (const Done &t : done) {
        const QString id = newId();
        const QString who = person(t.who);
        const QDate due = dayOf(t.monthsBack, t.dueDay), finished = dayOf(t.monthsBack, t.doneDay);
        const QDate created = dayOf(t.monthsBack, 1);
        // The work is created at 9 and started at 10 on the first of its month, then handed in at
        // 11 and approved at 15 on the finishing day. The events below repeat these hours and must
        // change with them. revision_count equals the number of returned events the loop writes.
        db.run("INSERT INTO tasks (id, org_id, project_id, number, title, status, assignee_id, created_by, due_date,"
               " revision_count, approved_by, started_at, submitted_at, completed_at, created_at, updated_at)"
               " VALUES (?, ?, ?, ?, ?, 'done', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               QVariantList{id, org, general, ++number, QString::fromUtf8(t.title), who, owner,
                            due.toString(Qt::ISODate), t.sentBack, owner, stamp(created, 10), stamp(finished, 11),
                            stamp(finished, 15), stamp(created, 9), stamp(finished, 15)});
        // Takes the task's id from the enclosing loop. A null from pointer becomes a null column,
        // which the created event needs because there is no earlier status.
        auto event = [&](const char *type, const QString &actor, const char *from, const char *to, const QString &at,
                         const QString &note = {}) {
            db.run("INSERT INTO task_events (id, task_id, type, actor_id, from_status, to_status, note, created_at)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   QVariantList{newId(), id, QString::fromUtf8(type), actor,
                                from ? QVariant(QString::fromUtf8(from)) : QVariant(), QString::fromUtf8(to), note,
                                at});
        };
        event("created", owner, nullptr, "todo", stamp(created, 9));
        event("started", who, "todo", "in_progress", stamp(created, 10));
        // Each round is a hand-in at 10 and a return at 12 on the same day. With doneDay 20 and
        // sentBack 2, the rounds fall on the 19th and then the 18th, so the rows are not inserted
        // in date order and created_at has to give the order.
        for (int r = 0; r < t.sentBack; ++r) {
            const QDate back = finished.addDays(-1 - r);
            event("submitted", who, "in_progress", "submitted", stamp(back, 10));
            event("returned", owner, "submitted", "in_progress", stamp(back, 12), "Please redo the edges.");
        }
        // The last hand-in follows any returned rounds, since those lie on earlier days and leave
        // the task in_progress again.
        event("submitted", who, "in_progress", "submitted", stamp(finished, 11));
        event("approved", owner, "submitted", "done", stamp(finished, 15));
    }

    // The status decides which payment and decision columns are filled. The amount is kept as
    // decimal text, so 380.50 does not pass through a floating-point number here.
    struct Claim {
        const char *who, *amount, *description, *status;
        int monthsBack, day;
    };
    const Claim claims[] = {
        {"asha", "1450.00", "Samples of laminate", "paid", 1, 6},
        {"asha", "380.50", "Auto to the client's home", "submitted", 1, 13},
        {"ravi", "920.00", "Waterproofing test kit", "paid", 1, 9},
        {"ravi", "600.00", "Site lunch", "submitted", 2, 15},
        {"meera", "2300.00", "Courier of hinges", "paid", 1, 7},
        {"meera", "410.00", "Printing of quotes", "rejected", 2, 12},
        {"kabir", "760.00", "Sandpaper and polish", "paid", 2, 11},
        {"kabir", "1125.75", "Drill bits", "submitted", 1, 8},
    };
    // Expenses have their own count within the company, apart from the task numbers.
    int expense = db.scalar("SELECT COALESCE(MAX(number), 0) FROM expenses WHERE org_id = ?", {org}).toInt();
    for (const Claim &e : claims) {
        const QString status = e.status;
        const QDate spent = dayOf(e.monthsBack, e.day);
        // A decision comes three days after the spending: spent on the 6th, decided on the 9th at
        // 12. The value is stored only for paid and rejected claims.
        const QString decided = stamp(spent.addDays(3), 12);
        // A paid claim gets its payer, its method and the decision day as its payment day. A
        // rejected one gets a decision time and a note but no payment, and a submitted one has
        // neither, which keeps it waiting.
        db.run("INSERT INTO expenses (id, org_id, number, user_id, spent_on, amount, description, status, paid_on, "
               "paid_by,"
               " paid_how, decided_at, decision_note, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
               "?, ?, ?, ?)",
               QVariantList{newId(), org, ++expense, person(e.who), spent.toString(Qt::ISODate),
                            QString::fromUtf8(e.amount), QString::fromUtf8(e.description), status,
                            status == "paid" ? QVariant(spent.addDays(3).toString(Qt::ISODate)) : QVariant(),
                            status == "paid" ? QVariant(owner) : QVariant(),
                            QString(status == "paid" ? "Bank transfer" : ""),
                            status == "submitted" ? QVariant() : QVariant(decided),
                            QString(status == "rejected" ? "Please print at the office." : ""), stamp(spent, 18),
                            stamp(spent, 18)});
    }

    // Someone who joined this week: no project and nothing done yet.
    const QString tara = server.createUser("tara@demo.zandrel.test", password, "Tara", "Pillai", "Trainee designer");
    // Membership is all that is added: no task, expense or project refers to this user here.
    server.addMember(org, tara, "member");
}
