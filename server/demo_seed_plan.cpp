// The demo's plans beyond the standard steps: a software step at work with most of
// its tasks done, a check step waiting with its hand-in note and a photo, a step
// left out, and a client step signed off with its day and note.
#include "database.h"
#include "http_util.h"
#include "standin.h"

#include <QDate>

namespace {

// Works on plans that are already seeded: it looks up projects, steps and people by name, then
// adds or changes steps together with their events and tasks. The struct is filled by position, so
// the order of its three fields must match the braces in seedPlanDemo.
struct PlanDemo {
    Database &db;
    QString org;
    QDateTime now;

    QString at(qint64 hoursAgo) const { return isoTime(now.addSecs(-3600 * hoursAgo)); }
    QString project(const QString &name) const {
        return db.scalar("SELECT id FROM projects WHERE org_id = ? AND name = ?", {org, name}).toString();
    }
    QString step(const QString &projectId, const QString &name) const {
        return db.scalar("SELECT id FROM plan_steps WHERE project_id = ? AND name = ?", {projectId, name}).toString();
    }
    // Goes through memberships so that a person of the same first name in another company is not
    // picked; within the company the first name has to be unique.
    QString user(const QString &first) const {
        return db
            .scalar("SELECT u.id FROM users u JOIN memberships m ON m.user_id = u.id"
                    " WHERE m.org_id = ? AND u.first_name = ?",
                    {org, first})
            .toString();
    }
    // A new step placed just before the step now at `before` (which moves down).
    QString insertStep(const QString &projectId, int before, const QString &name, const QString &track,
                       const QString &kind, const QString &state, int hoursAgo) {
        // Room is made before the insert. With steps at 1, 2, 3 and before = 2, the last two move
        // to 3 and 4 and the new step takes 2. In the other order, the new step would be moved as
        // well.
        db.run("UPDATE plan_steps SET position = position + 1 WHERE project_id = ? AND position >= ?",
               {projectId, before});
        const QString id = newId();
        // A step not started or left out never opened, so its opened_at stays null. The creation
        // time lies 24 hours before the given age in either case.
        db.run("INSERT INTO plan_steps (id, project_id, position, name, track, kind, state, opened_at, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {id, projectId, before, name, track, kind, state,
                state == "not_started" || state == "left_out" ? QVariant() : QVariant(at(hoursAgo)),
                at(hoursAgo + 24)});
        return id;
    }
    // The step's name is stored beside its id, so callers pass the same name they gave the step. A
    // null actor marks an event with no person behind it, such as a step opening.
    void event(const QString &projectId, const QString &stepId, const QString &stepName, const QString &type,
               const QVariant &actor, int hoursAgo, const QString &note = {}) {
        db.run("INSERT INTO plan_events (id, project_id, step_id, step_name, type, actor_id, note, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), projectId, stepId, stepName, type, actor, note, at(hoursAgo)});
    }
    void task(const QString &projectId, const QString &stepId, const QString &title, const QString &status,
              const QString &assignee, const QString &creator, int hoursAgo) {
        // Read again for each task, so calls can follow one another without a shared counter.
        const int number = db.scalar("SELECT COALESCE(MAX(number), 0) + 1 FROM tasks WHERE org_id = ?", {org}).toInt();
        const bool done = status == "done";
        // For a done task hoursAgo is the time of completion: with 72 it was created 120 hours
        // ago, started 96, submitted 74 and completed 72 hours ago, and its creator approved it.
        // Done tasks were due two days ago, the others are due in three days.
        db.run("INSERT INTO tasks (id, org_id, project_id, step_id, number, title, description, status, priority,"
               " assignee_id, created_by, needs_approval, requires_proof, due_date, started_at, submitted_at,"
               " completed_at, approved_by, created_at, updated_at)"
               " VALUES (?, ?, ?, ?, ?, ?, '', ?, 'none', ?, ?, 1, 0, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), org, projectId, stepId, number, title, status, assignee, creator,
                now.date().addDays(done ? -2 : 3).toString(Qt::ISODate), at(hoursAgo + 24),
                done ? QVariant(at(hoursAgo + 2)) : QVariant(), done ? QVariant(at(hoursAgo)) : QVariant(),
                done ? QVariant(creator) : QVariant(), at(hoursAgo + 48), at(hoursAgo)});
    }

    void seed() {
        const QString owner = user("Nandini"), asha = user("Asha"), kabir = user("Kabir"), ravi = user("Ravi");
        const QString sharma = project("Sharma residence");
        const QString orchid = project("Orchid office, 3rd floor");
        // Checked before the first write, so with either project absent neither plan is changed.
        if (sharma.isEmpty() || orchid.isEmpty()) return;

        // The client signs off the concept only after its check, so the check waits
        // and the sign-off is still to come.
        const QString signOff = step(sharma, "Client sign-off");
        // The sign-off's present position becomes the place of the check; insertStep then moves
        // the sign-off one down.
        const int signOffAt = db.scalar("SELECT position FROM plan_steps WHERE id = ?", {signOff}).toInt();
        // Takes back any hand-in recorded on the sign-off, both on the step and, in the next
        // statement, in its events, because the hand-in now belongs to the check before it.
        db.run("UPDATE plan_steps SET state = 'in_progress', handed_in_at = NULL, handed_in_by = NULL WHERE id = ?",
               {signOff});
        db.run("DELETE FROM plan_events WHERE step_id = ? AND type = 'handed_in'", {signOff});
        const QString check = insertStep(sharma, signOffAt, "Concept check", "common", "check", "waiting_check", 30);
        // insertStep does not fill the hand-in columns, so they are set here; the 5 hours match
        // the handed_in event below.
        db.run("UPDATE plan_steps SET handed_in_at = ?, handed_in_by = ?, note = ? WHERE id = ?",
               {at(5), asha, "The concept board and the 3D views are attached. Look at the wardrobe colours.", check});
        event(sharma, check, "Concept check", "opened", QVariant(), 30);
        event(sharma, check, "Concept check", "handed_in", asha, 5, "The concept board and the 3D views are attached.");
        // Borrows a file already attached to some step of this project, so no new file has to be
        // stored. The check has none of its own yet at this point.
        const QString board = db.scalar("SELECT f.file_id FROM record_files f JOIN plan_steps s ON s.id = f.owner_id"
                                        " WHERE f.owner_kind = 'step' AND s.project_id = ? LIMIT 1",
                                        {sharma})
                                  .toString();
        // Only the link is new; the file id is shared with the other step. With no file found, the
        // check simply has no photo.
        if (!board.isEmpty())
            db.run("INSERT INTO record_files (id, owner_kind, owner_id, file_id, is_bill, revision, created_at)"
                   " VALUES (?, 'step', ?, ?, 0, 0, ?)",
                   {newId(), check, board, at(5)});
        // Moves the existing hand-in notice from the sign-off to the check, so that its text and
        // target agree with the step that is now waiting.
        db.run("UPDATE notifications SET target_id = ?, body = 'Sharma residence: Concept check'"
               " WHERE org_id = ? AND type = 'step_handed_in' AND target_id = ?",
               {check, org, signOff});

        // Software runs beside the carpentry; three of its four tasks are done.
        const int closeAt =
            db.scalar("SELECT position FROM plan_steps WHERE project_id = ? AND kind = 'close'", {sharma}).toInt();
        // closeAt is read after the check was inserted, since that moved the later steps down. If
        // the closing step is now at 7, the app takes 7 and the closing step moves to 8.
        const QString app =
            insertStep(sharma, closeAt, "Home automation app", "software", "work", "in_progress", 24 * 4);
        event(sharma, app, "Home automation app", "added", owner, 24 * 5);
        event(sharma, app, "Home automation app", "opened", QVariant(), 24 * 4);
        // The oldest task is created 120 hours ago, the same time the step was added, so no task
        // is older than its step.
        task(sharma, app, "Map the light scenes", "done", ravi, asha, 24 * 3);
        task(sharma, app, "Pair the curtain motors", "done", kabir, asha, 24 * 2);
        task(sharma, app, "Set up the door camera", "done", ravi, asha, 20);
        task(sharma, app, "Teach the family the app", "todo", ravi, asha, 2);

        // A false ceiling the client decided against.
        const QString ceiling =
            insertStep(sharma, closeAt + 1, "False ceiling", "hardware", "work", "left_out", 24 * 6);
        // Same age as passed to insertStep; the step has no opened event, in line with its empty
        // opened_at.
        event(sharma, ceiling, "False ceiling", "left_out", owner, 24 * 6);

        // Orchid signed the layout off on a day of its own.
        const QString orchidSignOff = step(orchid, "Client sign-off");
        // The state condition leaves the row alone unless the step is finished, so a sign-off
        // still open does not get an approval date.
        db.run("UPDATE plan_steps SET client_approved_on = ?, note = ? WHERE id = ? AND state = 'finished'",
               {now.date().addDays(-20).toString(Qt::ISODate), "Signed by Mr. Rao of Orchid Systems at the site.",
                orchidSignOff});
    }
};

} // namespace

void seedPlanDemo(StandinServer &server, const QString &org) { PlanDemo{server.db(), org, server.now()}.seed(); }
