// The demo company that --demo puts into an empty data folder, so that a person trying
// the client sees a company with people in it. Add further demo records (projects,
// tasks, purchases ...) below the people, using the ids made here.
#include "standin.h"

#include <QDate>

namespace {

// The work of the demo company: projects in several states with their plans, tasks in
// every status, purchases, quotations, expenses, notifications and chat.
void seedWork(StandinServer &server, const QString &org, const QString &owner, const QStringList &staff) {
    Database &db = server.db();
    const QDateTime now = server.now();
    const QDate today = now.date();
    auto at = [&](int hoursAgo) { return isoTime(now.addSecs(-3600LL * hoursAgo)); };
    auto day = [&](int fromToday) { return today.addDays(fromToday).toString(Qt::ISODate); };
    const QString asha = staff.value(0), ravi = staff.value(1), meera = staff.value(2), kabir = staff.value(3);
    const QVariant none;

    struct ProjectSpec {
        const char *name, *client, *color, *status, *po;
        QString manager, checker;
        int doneSteps;  // steps finished; the next is at work, one more handed in when waiting
        bool waiting;
    };
    const ProjectSpec specs[] = {
        {"Sharma residence", "Anil Sharma", "#E57373", "active", "received", asha, owner, 2, true},
        {"Lotus cafe fit-out", "Lotus Foods", "#64B5F6", "active", "waiting", ravi, asha, 1, false},
        {"Orchid office, 3rd floor", "Orchid Systems", "#81C784", "active", "received", asha, ravi, 4, false},
        {"Verma kitchen", "Priya Verma", "#FFB74D", "on_hold", "not_needed", ravi, owner, 1, false},
        {"Bloom boutique", "Bloom Retail", "#BA68C8", "active", "waiting", owner, asha, 0, false},
        {"Greenfield villa", "Greenfield Homes", "#4DB6AC", "closed", "received", asha, owner, 6, false},
    };
    const char *stepNames[] = {"Site measurement", "Design concept", "Client sign-off", "Material purchase",
                               "Carpentry", "Finishing and handover"};
    const char *stepKinds[] = {"work", "work", "client", "work", "work", "close"};
    const char *stepRules[] = {"", "", "", "material_list", "", ""};

    QStringList projects;
    QList<QStringList> projectSteps;
    int hours = 24 * 60;
    for (const ProjectSpec &p : specs) {
        const QString id = newId();
        projects.append(id);
        db.run("INSERT INTO projects (id, org_id, kind, name, description, client, color, status, start_date, due_date,"
               " manager_id, checker_id, po_state, closed_at, created_at, updated_at)"
               " VALUES (?, ?, 'project', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {id, org, p.name, QString("Interiors for ") + p.client + ".", p.client, p.color, p.status,
                day(-hours / 24), day(45 - hours / 48), p.manager, p.checker, p.po,
                QString(p.status) == "closed" ? QVariant(at(24 * 3)) : none, at(hours), at(hours / 4)});
        hours -= 24 * 8;
        for (const QString &helper : {kabir, meera})
            db.run("INSERT INTO project_helpers (project_id, user_id) VALUES (?, ?)", {id, helper});
        QStringList steps;
        for (int i = 0; i < 6; ++i) {
            QString state = "not_started";
            if (i < p.doneSteps)
                state = "finished";
            else if (i == p.doneSteps && QString(p.status) != "closed")
                state = p.waiting ? "waiting_check" : "in_progress";
            const QString sid = newId();
            steps.append(sid);
            db.run("INSERT INTO plan_steps (id, project_id, position, name, kind, rule, state, needs_check, opened_at,"
                   " handed_in_at, handed_in_by, finished_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {sid, id, i + 1, stepNames[i], stepKinds[i], stepRules[i], state, i == 1 || i == 4 ? 1 : 0,
                    state == "not_started" ? none : QVariant(at(24 * (30 - i * 4))),
                    state == "waiting_check" ? QVariant(at(5)) : none, state == "waiting_check" ? QVariant(p.manager) : none,
                    state == "finished" ? QVariant(at(24 * (28 - i * 4))) : none, at(24 * 40)});
        }
        projectSteps.append(steps);
        db.run("INSERT INTO meetings (id, project_id, held_on, title, attendees, points, decisions, created_by, created_at,"
               " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), id, day(-7), "Weekly review", QString("Nandini, Asha, Ravi, ") + p.client,
                "Walked through the site. Lighting points to move.", "Go ahead with the oak veneer.", p.manager, at(24 * 7),
                at(24 * 7)});
    }

    // Tasks across every status, with checklists, notes and history.
    struct TaskSpec {
        int project, step;
        const char *title, *status, *priority;
        QString assignee, creator;
        int due;  // days from today
        bool declined;
        int revisions;
        const char *holdReason;
    };
    const TaskSpec tasks[] = {
        {0, 2, "Get the sign-off on the living room concept", "todo", "high", asha, owner, 2, false, 0, ""},
        {0, 3, "List the hardware for the wardrobes", "in_progress", "normal", meera, asha, 1, false, 1, ""},
        {0, 2, "Photograph the mood board for the client", "submitted", "normal", kabir, asha, 0, false, 0, ""},
        {0, 1, "Measure the balcony again", "done", "low", ravi, asha, -10, false, 0, ""},
        {1, 1, "Draw the counter elevation", "in_progress", "critical", asha, ravi, -2, false, 0, ""},
        {1, 1, "Check the exhaust duct route", "on_hold", "normal", kabir, ravi, 3, false, 0, "Waiting for the client"},
        {1, 0, "Confirm the electrical load with the landlord", "todo", "normal", kabir, ravi, 5, true, 0, ""},
        {2, 4, "Fix the reception desk shutters", "in_progress", "high", kabir, asha, 0, false, 0, ""},
        {2, 4, "Polish the conference table", "submitted", "normal", kabir, asha, -1, false, 2, ""},
        {2, 3, "Order the glass partitions", "done", "normal", meera, asha, -5, false, 0, ""},
        {3, 1, "Revise the kitchen layout", "on_hold", "normal", asha, ravi, 7, false, 0, "Waiting for another task"},
        {3, 1, "Send the shutter colour samples", "cancelled", "low", meera, ravi, -3, false, 0, ""},
        {4, 0, "Measure the boutique", "todo", "normal", ravi, owner, -1, false, 0, ""},
        {4, 0, "Collect the brand guidelines", "submitted", "normal", asha, owner, 1, false, 0, ""},
        {5, 5, "Hand over the keys", "done", "normal", ravi, asha, -4, false, 0, ""},
        {-1, -1, "Renew the workshop insurance", "todo", "high", meera, owner, 10, false, 0, ""},
    };
    // Work outside the projects goes to the company's general project.
    const QString general = newId();
    db.run("INSERT INTO projects (id, org_id, kind, name, color, status, manager_id, created_at, updated_at)"
           " VALUES (?, ?, 'general', 'General work', '#607D8B', 'active', ?, ?, ?)",
           {general, org, owner, at(24 * 90), at(24 * 90)});
    const char *checks[] = {"Take the measurements", "Mark them on the drawing", "Upload a photo"};
    int number = 0;
    for (const TaskSpec &t : tasks) {
        const QString id = newId();
        const QString status = t.status;
        const bool started = status != "todo";
        db.run("INSERT INTO tasks (id, org_id, project_id, step_id, number, title, description, status, priority,"
               " assignee_id, created_by, needs_approval, hold_reason, due_date, due_time, is_declined, decline_reason,"
               " revision_count, return_reason, started_at, submitted_at, completed_at, cancelled_at, held_at, declined_at,"
               " approved_by, created_at, updated_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {id, org, t.project < 0 ? general : projects.at(t.project),
                t.project < 0 ? none : QVariant(projectSteps.at(t.project).at(t.step)), ++number, t.title,
                "Please keep the client informed as you go.", status, t.priority, t.assignee, t.creator, t.holdReason,
                day(t.due), number % 3 == 0 ? QVariant("17:30") : none, t.declined ? 1 : 0,
                t.declined ? "I am on another site all week." : "", t.revisions,
                t.revisions > 0 ? "The photo does not show the edges." : "", started ? QVariant(at(48)) : none,
                status == "submitted" || status == "done" ? QVariant(at(6)) : none,
                status == "done" ? QVariant(at(3)) : none, status == "cancelled" ? QVariant(at(20)) : none,
                status == "on_hold" ? QVariant(at(12)) : none, t.declined ? QVariant(at(10)) : none,
                status == "done" ? QVariant(t.creator) : none, at(24 * 4), at(3)});
        for (int i = 0; i < 3; ++i) {
            const bool done = status == "done" || status == "submitted" || (status == "in_progress" && i == 0);
            db.run("INSERT INTO task_checklist (id, task_id, position, text, is_done, done_by, done_at)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {newId(), id, i + 1, checks[i], done ? 1 : 0, done ? QVariant(t.assignee) : none,
                    done ? QVariant(at(8 - i)) : none});
        }
        db.run("INSERT INTO task_comments (id, task_id, author_id, body, created_at) VALUES (?, ?, ?, ?, ?)",
               {newId(), id, t.creator, "Let me know if you need anything for this.", at(24 * 3)});
        if (started)
            db.run("INSERT INTO task_comments (id, task_id, author_id, body, created_at) VALUES (?, ?, ?, ?, ?)",
                   {newId(), id, t.assignee, "On it.", at(40)});
        auto event = [&](const char *type, const QString &actor, const QVariant &from, const QString &to, int h,
                         const QString &note = {}) {
            db.run("INSERT INTO task_events (id, task_id, type, actor_id, from_status, to_status, note, created_at)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {newId(), id, type, actor, from, to, note, at(h)});
        };
        event("created", t.creator, none, "todo", 24 * 4);
        if (started)
            event("started", t.assignee, "todo", "in_progress", 48);
        if (status == "submitted" || status == "done")
            event("submitted", t.assignee, "in_progress", "submitted", 6);
        if (status == "done")
            event("approved", t.creator, "submitted", "done", 3);
        if (status == "on_hold")
            event("held", t.assignee, "in_progress", "on_hold", 12, t.holdReason);
        if (status == "cancelled")
            event("cancelled", t.creator, "in_progress", "cancelled", 20, "The client chose a ready colour.");
        if (t.declined)
            event("declined", t.assignee, "todo", "todo", 10, "I am on another site all week.");
    }

    // Purchase requests in several statuses.
    struct PurchaseSpec {
        int project;
        const char *title, *status, *vendor, *estimate, *actual;
        QString requester;
    };
    const PurchaseSpec purchases[] = {
        {0, "Wardrobe hinges and channels", "requested", "Hafele Traders", "18450.00", nullptr, meera},
        {0, "Oak veneer sheets", "approved", "Timber Mart", "62000.00", nullptr, asha},
        {2, "Glass partitions", "received", "ClearView Glass", "145000.00", "141250.50", meera},
        {1, "Exhaust hood", "returned", "CoolAir", "38500.00", nullptr, ravi},
        {2, "Conference chairs", "ordered", "SitWell", "96000.00", nullptr, asha},
        {-1, "Workshop drill bits", "rejected", "Tool House", "4200.00", nullptr, kabir},
    };
    int purchaseNumber = 100;
    for (const PurchaseSpec &p : purchases) {
        const QString id = newId();
        const QString status = p.status;
        const bool approved = status == "approved" || status == "ordered" || status == "received";
        db.run("INSERT INTO purchases (id, org_id, kind, project_id, number, title, status, vendor, estimated_cost,"
               " actual_cost, needed_by, expected_on, requested_by, description, approved_by, approved_at, ordered_at,"
               " received_at, closed_at, closed_reason, return_reason, created_at, updated_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {id, org, p.project < 0 ? "company" : "project", p.project < 0 ? none : QVariant(projects.at(p.project)),
                ++purchaseNumber, p.title, status, p.vendor, p.estimate, p.actual ? QVariant(p.actual) : none, day(7),
                status == "ordered" ? QVariant(day(4)) : none, p.requester, "As per the drawing.",
                approved ? QVariant(owner) : none, approved ? QVariant(at(30)) : none,
                status == "ordered" || status == "received" ? QVariant(at(20)) : none,
                status == "received" ? QVariant(at(2)) : none, status == "rejected" ? QVariant(at(9)) : none,
                status == "rejected" ? "We have these in the store." : "",
                status == "returned" ? "Please add a second quote." : "", at(24 * 5), at(2)});
        db.run("INSERT INTO purchase_lines (id, purchase_id, position, item, specification, quantity, unit, estimated_cost)"
               " VALUES (?, ?, 1, ?, ?, '4', 'nos', ?)",
               {newId(), id, p.title, "Standard grade", p.estimate});
        db.run("INSERT INTO purchase_events (id, purchase_id, type, actor_id, from_status, to_status, note, created_at)"
               " VALUES (?, ?, 'requested', ?, NULL, 'requested', '', ?)",
               {newId(), id, p.requester, at(24 * 5)});
        if (status != "requested")
            db.run("INSERT INTO purchase_events (id, purchase_id, type, actor_id, from_status, to_status, note, created_at)"
                   " VALUES (?, ?, ?, ?, 'requested', ?, '', ?)",
                   {newId(), id, status, owner, status, at(9)});
    }

    // Quotations.
    struct QuoteSpec {
        const char *client, *title, *status;
        int revision, prepareBy;
    };
    const QuoteSpec quotes[] = {
        {"Anil Sharma", "Sharma residence interiors", "approved", 2, -40},
        {"Kapoor Clinic", "Clinic reception and waiting area", "preparing", 0, -1},
        {"Sunrise School", "Library furniture", "sent", 1, 3},
        {"Mehta family", "Two bedroom refurbishment", "rework", 1, 5},
        {"Blue Bay Hotel", "Lobby makeover", "rejected", 0, -20},
    };
    int quoteNumber = 40;
    QString firstQuote;
    for (const QuoteSpec &q : quotes) {
        const QString id = newId();
        if (firstQuote.isEmpty())
            firstQuote = id;
        const QString status = q.status;
        db.run("INSERT INTO quotations (id, org_id, number, client, title, status, revision, prepare_by, sent_at,"
               " decided_at, created_by, requirement_notes, created_at, updated_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {id, org, ++quoteNumber, q.client, q.title, status, q.revision, day(q.prepareBy),
                status == "preparing" ? none : QVariant(at(24 * 6)),
                status == "approved" || status == "rejected" ? QVariant(at(24 * 2)) : none, asha,
                "Budget-friendly, warm colours.", at(24 * 12), at(24 * 2)});
    }
    db.run("UPDATE projects SET quotation_id = ? WHERE id = ?", {firstQuote, projects.at(0)});

    // Expenses.
    struct ExpenseSpec {
        QString user;
        int project;
        int spent;
        const char *amount, *description, *status;
    };
    const ExpenseSpec expenses[] = {
        {ravi, 1, -2, "850.00", "Auto fare to the cafe site", "submitted"},
        {kabir, 2, -5, "1240.50", "Screws and glue", "paid"},
        {asha, 0, -1, "320.00", "Printouts of the concept", "submitted"},
        {meera, -1, -9, "2100.00", "Courier of samples", "rejected"},
        {ravi, 2, -12, "560.00", "Lunch for the site team", "paid"},
    };
    int expenseNumber = 0;
    for (const ExpenseSpec &e : expenses) {
        const QString status = e.status;
        db.run("INSERT INTO expenses (id, org_id, number, user_id, project_id, spent_on, amount, description, status,"
               " paid_on, paid_by, paid_how, decided_at, decision_note, created_at, updated_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), org, ++expenseNumber, e.user, e.project < 0 ? none : QVariant(projects.at(e.project)), day(e.spent),
                e.amount, e.description, status, status == "paid" ? QVariant(day(e.spent + 2)) : none,
                status == "paid" ? QVariant(owner) : none, status == "paid" ? "Bank transfer" : "",
                status == "submitted" ? none : QVariant(at(24)), status == "rejected" ? "Please book couriers on the company account." : "",
                at(24 * -e.spent), at(24)});
    }

    // Notifications and chat.
    for (const QString &user : QStringList{owner} + staff) {
        db.run("INSERT INTO notifications (id, user_id, org_id, type, title, body, actor_id, target_type, target_id, is_read,"
               " created_at) VALUES (?, ?, ?, 'task.assigned', 'A new task for you', ?, ?, 'project', ?, 0, ?)",
               {newId(), user, org, "Sharma residence has new work.", owner, projects.at(0), at(4)});
        db.run("INSERT INTO notifications (id, user_id, org_id, type, title, body, actor_id, target_type, target_id, is_read,"
               " created_at) VALUES (?, ?, ?, 'purchase.approved', 'Purchase approved', 'Oak veneer sheets', ?, 'project', ?,"
               " 1, ?)",
               {newId(), user, org, owner, projects.at(0), at(30)});
    }
    struct Line {
        int project;
        QString author;
        const char *body;
        int hoursAgo;
    };
    const Line lines[] = {
        {-1, owner, "Good morning, everyone. Site visits at 11 today.", 26},
        {-1, ravi, "I will be at the Lotus cafe site.", 25},
        {-1, asha, "Sharma residence concept is ready for review.", 5},
        {0, asha, "Shared the living room concept with the client.", 30},
        {0, meera, "Hinges quote is in, waiting for approval.", 8},
        {1, ravi, "The duct route needs the landlord's nod.", 12},
        {2, kabir, "Reception shutters are half done.", 3},
    };
    for (const Line &l : lines)
        db.run("INSERT INTO chat_messages (id, org_id, project_id, author_id, body, created_at) VALUES (?, ?, ?, ?, ?, ?)",
               {newId(), org, l.project < 0 ? none : QVariant(projects.at(l.project)), l.author, l.body, at(l.hoursAgo)});
}

} // namespace

void seedDemo(StandinServer &server, const QString &password) {
    Database &db = server.db();
    db.transaction([&] {
        const QString owner =
            server.createUser("owner@demo.zandrel.test", password, "Nandini", "Rao", "Founder and CEO");
        const QString org = server.createOrg("Demo Interiors", owner);
        struct Person {
            const char *email, *first, *last, *job;
        };
        const Person people[] = {
            {"asha@demo.zandrel.test", "Asha", "Menon", "Interior designer"},
            {"ravi@demo.zandrel.test", "Ravi", "Kulkarni", "Site supervisor"},
            {"meera@demo.zandrel.test", "Meera", "Iyer", "Purchase executive"},
            {"kabir@demo.zandrel.test", "Kabir", "Shah", "Carpenter"},
        };
        QStringList staff;
        for (const Person &p : people) {
            const QString id = server.createUser(p.email, password, p.first, p.last, p.job);
            server.addMember(org, id, "member");
            staff.append(id);
        }
        seedWork(server, org, owner, staff);
    });
}
