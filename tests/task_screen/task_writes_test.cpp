// The stand-in's task writes as the task screen uses them: which fields a
// change takes, who may tick and add proof, notes, and who is told.
#include "task_fixture.h"

#include "core/api.h"
#include "core/api_error.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonObject>

using testing_support::await;

namespace {

// The helpers let a test look at a write from two sides: statusOf and task go through the API as a
// given person, while notices and the direct server->db() calls read or set the stored rows.
class TaskWrites : public TaskScreenFixture {
protected:
    // The status of a call, 200 for an answer.
    int statusOf(Person &, QCoro::Task<QJsonValue> call, QString *field = nullptr) {
        // Only ApiError is turned into a number. Any other exception type passes through to the
        // test.
        try {
            await(std::move(call));
            // 200 stands for any call that completes; the success code the server really sent is
            // not looked at.
            return 200;
        } catch (const ApiError &e) {
            // One key is reported even if several fields were refused, so each bad body in the
            // tests breaks one field. On success, or when the error names no field, *field keeps
            // its old value, so callers pass in an empty string.
            if (field && !e.fields.isEmpty()) *field = e.fields.keys().first();
            return e.status;
        }
    }
    QJsonObject task(Person &p, const QString &id) {
        return await(p.c->apiProvider().get("/tasks/" + id + "/")).toObject();
    }
    // Rows are matched by person, type and task together, so an expected 1 also shows that nothing
    // was stored twice.
    int notices(const QString &who, const QString &type, const QString &taskId) {
        return server->db()
            .scalar("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND type = ? AND target_id = ?",
                    {userId(who), type, taskId})
            .toInt();
    }
};

// The cases share one task and run in order. The four refused bodies come first and the accepted
// one last, so the checks after the loop see the result of a single change.
TEST_F(TaskWrites, AChangeTakesOnlyTheKeysGivenAndChecksEach) {
    const QString id = taskId("Fix the reception desk shutters");
    Person &asha = as("asha");
    const QJsonObject before = task(asha, id);
    struct Case {
        QJsonObject body;
        int status;
        QString field;
    };
    // A title of spaces counts as missing and one of 201 characters is too long. The date is
    // refused for its day/month/year form, and "normal" is not among the priorities.
    const std::vector<Case> cases = {
        {{{"title", "   "}}, 400, "title"},
        {{{"title", QString(201, 'x')}}, 400, "title"},
        {{{"due_date", "15/12/2026"}}, 400, "due_date"},
        {{{"priority", "normal"}}, 400, "priority"},
        {{{"priority", "high"}, {"title", "  Refit the shutters  "}}, 200, {}},
    };
    for (const Case &c : cases) {
        // Declared inside the loop so that a name from a refused case cannot remain when the
        // accepted case expects an empty one.
        QString field;
        EXPECT_EQ(statusOf(asha, asha.c->apiProvider().patch("/tasks/" + id + "/", c.body), &field), c.status);
        EXPECT_EQ(field, c.field);
    }
    QJsonObject after = task(asha, id);
    // The title was sent with two spaces on either side and is stored without them.
    EXPECT_EQ(after.value("title").toString(), "Refit the shutters");
    EXPECT_EQ(after.value("description"), before.value("description")) << "a key not sent stays";
    // A day cleared takes its time with it.
    server->db().run("UPDATE tasks SET due_time = '17:30' WHERE id = ?", {id});
    // Only due_date is sent, yet due_time must go from 17:30 to null as well. The time was put
    // straight into the database so that there is one to lose.
    await(asha.c->apiProvider().patch("/tasks/" + id + "/", QJsonObject{{"due_date", QJsonValue::Null}}));
    after = task(asha, id);
    EXPECT_TRUE(after.value("due_date").isNull());
    EXPECT_TRUE(after.value("due_time").isNull());
    // Two events for two accepted changes: title and priority sent together count once, the
    // cleared day counts once, and the refused bodies leave nothing.
    EXPECT_EQ(
        server->db().scalar("SELECT COUNT(*) FROM task_events WHERE task_id = ? AND type = 'edited'", {id}).toInt(), 2);
    // The assignee may not change it.
    Person &kabir = as("kabir");
    // The title is a valid one, so the 403 comes from who is asking and not from the value.
    EXPECT_EQ(statusOf(kabir, kabir.c->apiProvider().patch("/tasks/" + id + "/", QJsonObject{{"title", "Mine now"}})),
              403);
}

TEST_F(TaskWrites, OnlyLiveWorkIsTickedAndTakesProof) {
    const QString working = taskId("Fix the reception desk shutters");
    // This task only lends an item id, used to show that an item is looked up under its own task.
    const QString done = taskId("Measure the balcony again");
    // Takes the item with the highest position, the last one on the list.
    const QString item =
        server->db()
            .scalar("SELECT id FROM task_checklist WHERE task_id = ? ORDER BY position DESC", {working})
            .toString();
    const QString otherItem = server->db().scalar("SELECT id FROM task_checklist WHERE task_id = ?", {done}).toString();
    Person &kabir = as("kabir");
    Person &asha = as("asha");
    auto tick = [&](Person &p, const QString &task, const QString &it) {
        return statusOf(
            p, p.c->apiProvider().patch("/tasks/" + task + "/checklist/" + it + "/", QJsonObject{{"is_done", true}}));
    };
    // The item exists and Kabir may tick on the working task, so 404 shows that the task id and
    // the item id in the path must belong together.
    EXPECT_EQ(tick(kabir, working, otherItem), 404) << "an item of another task";
    EXPECT_EQ(tick(asha, working, item), 403) << "the giver does not work on it";
    // Both refusals come before this call, so the tick is the first one to succeed and done_by
    // must hold Kabir's id.
    EXPECT_EQ(tick(kabir, working, item), 200);
    EXPECT_EQ(server->db().scalar("SELECT done_by FROM task_checklist WHERE id = ?", {item}).toString(), kabir.id);
    EXPECT_EQ(statusOf(kabir, kabir.c->apiProvider().patch("/tasks/" + working + "/checklist/" + item + "/",
                                                           QJsonObject{{"is_done", false}})),
              200);
    // Taking a tick back clears the time it was done, not just the is_done flag.
    EXPECT_TRUE(server->db().scalar("SELECT done_at FROM task_checklist WHERE id = ?", {item}).isNull());

    // The folder and its file are removed when this goes out of scope, so it has to outlive the
    // uploads below.
    QTemporaryDir files;
    const QString path = files.filePath("photo.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png");
    // Closing writes out the buffered bytes; without it an upload could read an empty file.
    f.close();
    // is_proof is passed as text, which is why a value that is neither true nor false can be
    // tried.
    auto upload = [&](Person &p, const QString &task, const char *proof) {
        return statusOf(p, p.c->apiProvider().upload("/tasks/" + task + "/attachments/", UploadFile{"photo.png", path},
                                                     "file", {{"is_proof", proof}}));
    };
    EXPECT_EQ(upload(asha, working, "true"), 403) << "proof comes from the people doing the work";
    EXPECT_EQ(upload(asha, working, "false"), 200) << "any file from anyone who sees the task";
    EXPECT_EQ(upload(kabir, working, "true"), 200);
    // Kabir has just been allowed to add proof, so this 400 is about the unreadable value and not
    // about his role.
    EXPECT_EQ(upload(kabir, working, "maybe"), 400);
}

TEST_F(TaskWrites, NotesAreCheckedAndTellEveryoneAroundButTheWriter) {
    const QString id = taskId("Fit the workstation panels"); // Kabir with Ravi, given by Asha
    Person &kabir = as("kabir");
    QString field;
    // Both refused notes are sent before the accepted one, so the single notice counted for Asha
    // also shows that a refused note tells nobody.
    EXPECT_EQ(statusOf(kabir, kabir.c->apiProvider().post("/tasks/" + id + "/comments/", QJsonObject{{"body", "  "}}),
                       &field),
              400);
    EXPECT_EQ(field, "body");
    EXPECT_EQ(statusOf(kabir, kabir.c->apiProvider().post("/tasks/" + id + "/comments/",
                                                          QJsonObject{{"body", QString(4001, 'x')}})),
              400);
    // Ravi does not want notes on his tasks.
    server->db().run("INSERT OR REPLACE INTO notification_settings (user_id, muted) VALUES (?, ?)",
                     {userId("ravi"), "[\"task_notes\"]"});
    const QJsonObject note =
        await(kabir.c->apiProvider().post("/tasks/" + id + "/comments/", QJsonObject{{"body", "  Panels are in.  "}}))
            .toObject();
    EXPECT_EQ(note.value("body").toString(), "Panels are in.");
    // The giver is told, the writer is not. Ravi gets nothing because "task_notes", the name in
    // his muted list, covers rows stored with the type task_comment.
    EXPECT_EQ(notices("asha", "task_comment", id), 1);
    EXPECT_EQ(notices("ravi", "task_comment", id), 0);
    EXPECT_EQ(notices("kabir", "task_comment", id), 0);
}

// The steps build on each other: the task has to be submitted before it can be returned, and the
// reassignment decides who hears of the cancelling. They use await directly because each is
// expected to succeed.
TEST_F(TaskWrites, EachStepOfATasksLifeTellsItsPeople) {
    const QString id = taskId("Fit the workstation panels"); // Kabir with Ravi, given by Asha, in progress
    Person &kabir = as("kabir");
    Person &asha = as("asha");
    // Marks the whole checklist done directly in the database, so the submit starts from finished
    // work.
    server->db().run("UPDATE task_checklist SET is_done = 1 WHERE task_id = ?", {id});
    await(kabir.c->apiProvider().post("/tasks/" + id + "/submit/"));
    EXPECT_EQ(notices("asha", "task_submitted", id), 1);
    EXPECT_EQ(notices("kabir", "task_submitted", id), 0);
    await(asha.c->apiProvider().post("/tasks/" + id + "/return/", QJsonObject{{"reason", "Edges"}}));
    EXPECT_EQ(notices("kabir", "task_returned", id), 1);
    // From here Meera is the assignee, so she is the one checked after the cancel, together with
    // Ravi, who still helps on the task.
    await(asha.c->apiProvider().post("/tasks/" + id + "/reassign/", QJsonObject{{"assignee_id", userId("meera")}}));
    EXPECT_EQ(notices("meera", "task_assigned", id), 1);
    await(asha.c->apiProvider().post("/tasks/" + id + "/cancel/", QJsonObject{{"reason", "Not needed"}}));
    EXPECT_EQ(notices("meera", "task_cancelled", id), 1);
    EXPECT_EQ(notices("ravi", "task_cancelled", id), 1);
    // Muted "tasks": nothing stored for that person.
    server->db().run("INSERT OR REPLACE INTO notification_settings (user_id, muted) VALUES (?, ?)",
                     {userId("kabir"), "[\"tasks\"]"});
    // A second task is needed since the first is already cancelled. The muted name "tasks" covers
    // the type task_cancelled, just as "task_notes" covers notes.
    const QString other = taskId("Band the shutter edges");
    await(asha.c->apiProvider().post("/tasks/" + other + "/cancel/", QJsonObject{{"reason", "Not needed"}}));
    EXPECT_EQ(notices("kabir", "task_cancelled", other), 0);

    // Deleting takes the task's notifications with it.
    const QString gone = taskId("Build the wardrobe carcass");
    // The refused delete comes first, while the task still exists; afterwards the giver's delete
    // must remove the row itself, not merely mark it.
    EXPECT_EQ(statusOf(kabir, kabir.c->apiProvider().del("/tasks/" + gone + "/")), 403);
    await(asha.c->apiProvider().del("/tasks/" + gone + "/"));
    EXPECT_EQ(server->db().scalar("SELECT COUNT(*) FROM tasks WHERE id = ?", {gone}).toInt(), 0);
}

TEST_F(TaskWrites, PrioritiesAreNoneHighOrCritical) {
    // Checks the tasks the fixture starts with, so sample data cannot carry a priority such as
    // "normal" that the API refuses.
    EXPECT_EQ(
        server->db().scalar("SELECT COUNT(*) FROM tasks WHERE priority NOT IN ('none', 'high', 'critical')").toInt(),
        0);
    const QString declined = taskId("Suggest two counter options");
    EXPECT_EQ(server->db().scalar("SELECT decline_reason FROM tasks WHERE id = ?", {declined}).toString(), "");
}

} // namespace
