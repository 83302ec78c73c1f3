// The two task actions against the stand-in's demo company: the path and
// body that are posted, the keys announced after a success, nothing announced
// after a refusal (whose message the snack bar shows), and the send-back
// prompt with its reason.
#include "core/api.h"
#include "core/api_error.h"
#include "core/container.h"
#include "core/prefs.h"
#include "core/token_store.h"
#include "signed_in_test.h"
#include "standin.h"
#include "test_support.h"
#include "ui/kit/attempt.h"
#include "ui/kit/button.h"
#include "ui/kit/field.h"
#include "ui/kit/toast.h"
#include "ui/prompts/sheets.h"
#include "ui/rows/task_widgets.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

void settle() {
    // Several passes, because handling one event can post another. This does not wait for a reply
    // from the server; await and waitUntil are for that.
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// Each test finds a suitable task with taskWhere, which also leaves the right person signed in,
// then acts through the container c and compares the server's request log, the change counts and
// the snack bar with what it expects.
class TaskActionsTest : public testing_support::StandinTest {
protected:
    void adjust(StandinOptions &o) override {
        o.demo = true;
        o.demoPassword = "demo-password-1";
    }
    void SetUp() override {
        StandinTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it is asked for
        // here before server is used.
        if (HasFatalFailure()) return;
        owner = server->db().scalar("SELECT id FROM users WHERE email = ?", {"owner@demo.zandrel.test"}).toString();
        ASSERT_FALSE(owner.isEmpty());
        c = clientOf(owner);
        window.resize(420, 800);
        // It has no parent until the layout takes it; from then on window owns it. The prompts and
        // the snack bar are reached through this widget.
        context = new QWidget;
        (new QVBoxLayout(&window))->addWidget(context);
        window.show();
        settle();
    }
    void TearDown() override {
        // As a member, c would otherwise live until the fixture is destroyed, after the base
        // tear-down has run.
        c.reset();
        StandinTest::TearDown();
    }

    // The id is taken by value: a coroutine keeps its own copy across the suspension, where a
    // reference to a temporary would dangle.
    QCoro::Task<TaskDetail> fetch(QString id) {
        auto get = c->apiProvider().get("/tasks/" + id + "/");
        const QJsonValue v = co_await std::move(get);
        co_return TaskDetail::fromJson(v.toObject());
    }

    void signInAs(const QString &user) { signIn(c->apiProvider(), user); }

    // A demo task in the status with the action allowed (or not) to one of the
    // people around it; that person stays signed in.
    std::optional<TaskDetail> taskWhere(const QString &status, const QString &action, bool allowed) {
        // The rows are copied out before anything else happens, so no query is half read while
        // signing in and fetching. The order by id makes the choice repeatable.
        QSqlQuery q =
            server->db().run("SELECT id, assignee_id, created_by FROM tasks WHERE status = ? ORDER BY id", {status});
        QList<QStringList> rows;
        while (q.next()) rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        // The owner, the assignee and the creator are tried in turn, and the first match wins. The
        // allowed actions come from the server's answer for whoever is signed in, so the task is
        // fetched again for each.
        for (const QStringList &row : rows)
            for (const QString &viewer : {owner, row[1], row[2]}) {
                // A task without an assignee gives an empty id, which nobody can sign in with.
                if (viewer.isEmpty()) continue;
                signInAs(viewer);
                TaskDetail t = await(fetch(row[0]));
                if (t.allowedActions.contains(action) == allowed) return t;
            }
        return std::nullopt;
    }

    // The counts of the keys a task action announces.
    QList<quint64> ticksOf(const TaskDetail &t) {
        return {c->changeTicks().value("tasks"), c->changeTicks().value("task:" + t.id),
                c->changeTicks().value("project:" + t.project.id)};
    }

    // Events run first, so that a prompt just asked for has had the chance to open. The result is
    // the last open sheet, or null when there is none.
    Sheet *top() {
        settle();
        const auto open = Sheet::open(&window);
        return open.isEmpty() ? nullptr : open.last();
    }
    static ZdButton *button(Sheet *s, const QString &label) {
        for (ZdButton *b : s->findChildren<ZdButton *>())
            if (b->label() == label) return b;
        return nullptr;
    }
    // Works for both forms of the field: textEdit() is null for a single-line one. The text is
    // replaced, not added to, and settle lets the buttons react before the caller looks at them.
    static void type(ZdField *f, const QString &text) {
        if (f->textEdit())
            f->textEdit()->setPlainText(text);
        else
            f->lineEdit()->setText(text);
        settle();
    }

    std::unique_ptr<Container> c;
    QString owner;
    QWidget window;
    QWidget *context = nullptr;
};

TEST_F(TaskActionsTest, StartPostsAnEmptyObjectAndAnnouncesTheKeysInOneFlush) {
    const auto t = taskWhere("todo", "start", true);
    ASSERT_TRUE(t);
    const QList<quint64> before = ticksOf(*t);
    // Signing in and fetching have already sent requests; clearing leaves the log to the action
    // alone.
    server->faults().clearLog();
    await(taskAct(c->doing(), *t, "start"));
    const auto sent = server->faults().last("POST", "/tasks/" + t->id + "/start/");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->path, "/api/v1/tasks/" + t->id + "/start/");
    EXPECT_EQ(QJsonDocument::fromJson(sent->body).object(), QJsonObject());
    // The counts may move after the action has returned. The wait ends as soon as one of them
    // differs, so the next check also needs the other two to have moved with it, by one each.
    ASSERT_TRUE(waitUntil([&] { return ticksOf(*t) != before; }));
    EXPECT_EQ(ticksOf(*t), (QList<quint64>{before[0] + 1, before[1] + 1, before[2] + 1}));
    EXPECT_EQ(await(fetch(t->id)).status, "in_progress");
}

TEST_F(TaskActionsTest, ARefusalReachesTheCallerAndTheSnackBarWithNothingAnnounced) {
    const auto t = taskWhere("done", "start", false);
    ASSERT_TRUE(t);
    const QList<quint64> before = ticksOf(*t);
    bool refused = false;
    QString message;
    try {
        // taskAct does not hold back an action missing from the allowed ones: the request goes out
        // and the server's 403 comes back as an ApiError.
        await(taskAct(c->doing(), *t, "start"));
    } catch (const ApiError &e) {
        refused = true;
        message = e.message;
        EXPECT_EQ(e.status, 403);
    }
    ASSERT_TRUE(refused);
    EXPECT_FALSE(message.isEmpty());

    // Run as a screen runs it: the server's sentence in the snack bar.
    Doing doing = c->doing();
    const TaskDetail task = *t;
    // Unlike the direct call, attempt gives false instead of throwing. The lambda holds its own
    // copies of doing and task, so it does not depend on these locals.
    const bool ok = await(attempt(
        context, [doing, task] { return taskAct(doing, task, "start"); }, "Started"));
    EXPECT_FALSE(ok);
    ASSERT_NE(SnackBar::current(context), nullptr);
    EXPECT_EQ(SnackBar::current(context)->text(), message);
    QTest::qWait(150); // past the hub's gathering window: nothing is counted
    EXPECT_EQ(ticksOf(*t), before);
}

TEST_F(TaskActionsTest, SendBackAsksTheReasonAndSendsIt) {
    const auto t = taskWhere("submitted", "return", true);
    ASSERT_TRUE(t);
    // The first word of the full name, so "Kabir Shah" would give "Kabir"; the closing message
    // uses it.
    const QString name = t->assignee.fullName.section(' ', 0, 0);

    // Cancelled: nothing is sent.
    server->faults().clearLog();
    // Started but not awaited yet: it finishes only once the sheet is answered, so awaiting it
    // before the click would wait for an answer that cannot come.
    auto cancelled = sendTaskBack(context, c->doing(), *t);
    Sheet *s = top();
    ASSERT_NE(s, nullptr);
    button(s, "Cancel")->click();
    await(std::move(cancelled));
    EXPECT_EQ(server->faults().count("POST", "/tasks/" + t->id + "/return/"), 0);

    auto sending = sendTaskBack(context, c->doing(), *t);
    s = top();
    ASSERT_NE(s, nullptr);
    ZdButton *send = button(s, "Send back for changes");
    ASSERT_NE(send, nullptr);
    ZdField *field = s->findChild<ZdField *>();
    ASSERT_NE(field, nullptr);
    // Spaces alone cannot be sent.
    type(field, "   ");
    EXPECT_TRUE(send->disabledLook());
    type(field, "  The photo is not clear  ");
    EXPECT_FALSE(send->disabledLook());
    send->click();
    await(std::move(sending));

    const auto sent = server->faults().last("POST", "/tasks/" + t->id + "/return/");
    ASSERT_TRUE(sent);
    // The outer spaces typed above are gone from what was sent.
    EXPECT_EQ(QJsonDocument::fromJson(sent->body).object().value("reason").toString(), "The photo is not clear");
    ASSERT_NE(SnackBar::current(context), nullptr);
    EXPECT_EQ(SnackBar::current(context)->text(), "Sent back to " + name);
    const TaskDetail after = await(fetch(t->id));
    EXPECT_EQ(after.status, "in_progress");
    // Sending back puts the task in progress again and counts one more revision.
    EXPECT_EQ(after.revisionCount, t->revisionCount + 1);
}

TEST_F(TaskActionsTest, SendBackShowsTheServersRefusal) {
    const auto t = taskWhere("submitted", "return", true);
    ASSERT_TRUE(t);
    // The person is allowed to send this task back, so the refusal has to be planted: the next
    // post to this path gets the 403. It is set after taskWhere has made its own requests.
    server->faults().failNext(
        "POST", "/tasks/" + t->id + "/return/", 403,
        R"({"error":{"code":"forbidden","message":"Only the person who gave this task can send it back."}})");
    auto sending = sendTaskBack(context, c->doing(), *t);
    Sheet *s = top();
    ASSERT_NE(s, nullptr);
    type(s->findChild<ZdField *>(), "Wrong file attached");
    button(s, "Send back for changes")->click();
    await(std::move(sending));
    ASSERT_NE(SnackBar::current(context), nullptr);
    // The sentence is the message inside the error body, shown in place of "Sent back to".
    EXPECT_EQ(SnackBar::current(context)->text(), "Only the person who gave this task can send it back.");
}

} // namespace
