// The task screen's writes: the reason sheets, send back, the menu and its
// edit form, giving the task to someone else, deleting, ticking, files and
// notes. After every prompt or file dialog an action goes on only while the
// screen is still there.
#include "screens/task/task_screen.h"

#include "core/api.h"
#include "core/container.h"
#include "core/format.h"
#include "core/stored_files.h"
#include "data/read_again.h"
#include "data/readers.h"
#include "data/task_writes.h"
#include "screens/task/task_history.h"
#include "screens/task/task_rules.h"
#include "ui/kit/attempt.h"
#include "ui/kit/marks.h"
#include "ui/prompts/sheets.h"
#include "ui/rows/task_widgets.h"

#include <QJsonObject>
#include <memory>

namespace {

// Hands the list out through a shared pointer because attempt reports only whether the work
// succeeded. The shared ownership also keeps the list alive if the caller goes away during the
// read.
QCoro::Task<void> readMembers(Container *c, std::shared_ptr<QList<Membership>> into) {
    auto load = loadMembers(*c);
    *into = co_await std::move(load);
}

// The edit form's values that differ from the task as it was when the form
// opened: only those are sent, so a change made meanwhile by someone else to
// another field is not overwritten.
QJsonObject changedFields(const QVariantMap &values, const TaskDetail &task, const QString &priority) {
    // A key that is missing from the values counts as unchanged. An empty result tells the caller
    // that there is nothing to send.
    QJsonObject out;
    if (values.contains("title") && values.value("title").toString() != task.title)
        out.insert("title", values.value("title").toString());
    if (values.contains("description") && values.value("description").toString() != task.description)
        out.insert("description", values.value("description").toString());
    if (values.contains("due_date")) {
        const QVariant v = values.value("due_date");
        // Both days are compared as text, with empty standing for no date. Clearing a set day
        // therefore sends an explicit JSON null, while a task that had no day and still has none
        // sends nothing.
        const QString was = task.dueDate ? fmt::isoDay(*task.dueDate) : QString();
        const QString now = v.isNull() || v.typeId() == QMetaType::Nullptr ? QString() : v.toString();
        if (now != was) out.insert("due_date", now.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(now));
    }
    // Compared with the priority the form opened with, not with the task's own. If the task holds
    // a value the form does not offer, the form opens at "none", and saving it untouched must not
    // write "none" over that value.
    if (values.contains("priority") && values.value("priority").toString() != priority)
        out.insert("priority", values.value("priority").toString());
    return out;
}

} // namespace

// The task and the action are taken by value so that they live in the coroutine's frame; a
// reference could be gone by the time the sheet is answered. No answer ends the action without a
// write.
QCoro::Task<void> TaskScreen::reason(TaskDetail task, QString action) {
    QPointer<TaskScreen> self(this);
    const ReasonSheet sheet = reasonSheet(action, task);
    AskTextOptions options;
    options.quick = sheet.quick;
    auto ask = askText(this, sheet.button, sheet.label, sheet.title, options);
    const std::optional<QString> answer = co_await std::move(ask);
    if (!answer || !self) co_return;
    // Read only after the check on self, because c_ is reached through the screen. The write gets
    // copies of all it needs and does not touch the screen.
    const Doing doing = c_.doing();
    const QString text = *answer;
    auto run = attempt(
        self,
        [doing, task, action, text] {
            return taskAct(doing, task, action, QVariantMap{{"reason", text}});
        },
        sheet.done, settleOf(action));
    co_await std::move(run);
}

QCoro::Task<void> TaskScreen::sendBack(TaskDetail task) {
    auto send = sendTaskBack(this, c_.doing(), std::move(task), settleOf(QStringLiteral("return")));
    co_await std::move(send);
}

// Builds the check that attempt receives along with a write: it goes through the reader and tests
// whether the task now shows this action as done. The reader handle is copied, so the check works
// without the screen.
Settle TaskScreen::settleOf(const QString &action) const {
    const ReaderHandle<TaskDetail> task = task_;
    return [task, action] {
        return readAgainShows<TaskDetail>(task, [action](const TaskDetail &t) { return taskShowsDone(action, t); });
    };
}

QCoro::Task<void> TaskScreen::openMenu() {
    QPointer<TaskScreen> self(this);
    const auto &value = task_->value();
    if (!value) co_return;
    // A copy, since the reader's value may change or vanish while the menu is open. All the
    // branches below except edit and history work on the task as the menu showed it.
    const TaskDetail task = *value;
    QList<Choice<QString>> choices;
    for (const MenuChoice &m : taskMenu(task))
        choices.append({m.value, m.label, std::nullopt, new IconTile(m.icon, m.tone, 36)});
    auto pick = pickOne<QString>(this, choices, QStringLiteral("This task"));
    const std::optional<QString> picked = co_await std::move(pick);
    if (!picked || !self) co_return;
    const QString &v = *picked;
    // These three differ only in the wording and options that reasonSheet picks for them, so they
    // share one path. A value that matches no branch does nothing.
    if (v == "hold" || v == "cancel" || v == "reopen") {
        auto t = reason(task, v);
        co_await std::move(t);
    } else if (v == "reassign") {
        auto t = reassign(task);
        co_await std::move(t);
    } else if (v == "edit") {
        auto t = edit();
        co_await std::move(t);
    } else if (v == "delete") {
        auto t = remove(task);
        co_await std::move(t);
    } else if (v == "history") {
        auto t = showHistory();
        co_await std::move(t);
    }
}

QCoro::Task<void> TaskScreen::edit() {
    QPointer<TaskScreen> self(this);
    // The form starts from the task as it is now, not as the menu saw it.
    const auto &value = task_->value();
    if (!value) co_return;
    const TaskDetail task = *value;
    // The form can show only its three choices, so any other priority opens as "none". The same
    // string goes into the submit function as the starting point for the comparison.
    const QString priority =
        QStringList{"none", "high", "critical"}.contains(task.priority) ? task.priority : QStringLiteral("none");
    QList<Ask> asks;
    asks.append({.key = "title", .label = "What needs to be done", .kind = AskKind::text, .initial = task.title});
    asks.append(
        {.key = "description", .label = "Details", .kind = AskKind::text, .initial = task.description, .lines = 3});
    asks.append({.key = "due_date",
                 .label = "By when",
                 .kind = AskKind::day,
                 .initial = task.dueDate ? QVariant(*task.dueDate) : QVariant(),
                 .hint = QStringLiteral("No date")});
    asks.append({.key = "priority",
                 .label = "Priority",
                 .kind = AskKind::choice,
                 .initial = priority,
                 .choices = {{"none", "Normal"}, {"high", "High"}, {"critical", "Critical"}}});
    const Doing doing = c_.doing();
    // Captures the task as the form opened it, so the comparison is with what the user saw and not
    // with a newer reading. It holds no pointer to the screen.
    AskSubmit submit = [doing, task, priority](QVariantMap values) -> QCoro::Task<void> {
        const QJsonObject body = changedFields(values, task, priority);
        // Saving an unchanged form ends normally without a request.
        if (body.isEmpty()) co_return;
        auto patch = task_writes::edit(doing, task, body);
        co_await std::move(patch);
    };
    auto form = askForm(this, QStringLiteral("Save"), asks, submit, QStringLiteral("Change the task"));
    co_await std::move(form);
}

QCoro::Task<void> TaskScreen::reassign(TaskDetail task) {
    QPointer<TaskScreen> self(this);
    auto members = std::make_shared<QList<Membership>>();
    Container *c = &c_;
    // A list that cannot be read says why, rather than opening nothing.
    auto read = attempt(this, [c, members] { return readMembers(c, members); });
    const bool ok = co_await std::move(read);
    // Stops both when the read failed, which attempt has already dealt with, and when the screen
    // went away meanwhile. The list must not be used before this point, as it is filled only by a
    // successful read.
    if (!ok || !self) co_return;
    QList<Choice<QString>> choices;
    for (const Membership &m : *members)
        choices.append({m.user.id, m.user.fullName, std::nullopt, Avatar::of(m.user, 32)});
    // The current assignee's id is handed to the picker along with the choices; those use the
    // user's id as their value, so the answer can go straight into the request.
    auto pick = pickOne<QString>(this, choices, QStringLiteral("Who does it now?"), task.assignee.id);
    const std::optional<QString> picked = co_await std::move(pick);
    if (!picked || !self) co_return;
    const Doing doing = c_.doing();
    const QString who = *picked;
    auto run = attempt(
        self,
        [doing, task, who] {
            return taskAct(doing, task, QStringLiteral("reassign"), QVariantMap{{"assignee_id", who}});
        },
        QStringLiteral("Given to someone else"));
    co_await std::move(run);
}

QCoro::Task<void> TaskScreen::remove(TaskDetail task) {
    QPointer<TaskScreen> self(this);
    ConfirmOptions options;
    options.about = QStringLiteral("It is removed for everyone. This cannot be undone.");
    options.danger = true;
    auto ask = confirm(this, QStringLiteral("Delete"), QStringLiteral("Delete this task?"), options);
    const bool yes = co_await std::move(ask);
    if (!yes || !self) co_return;
    const Doing doing = c_.doing();
    // The ids are copied into the lambda, so the request does not depend on the screen's members.
    auto run =
        attempt(self, [doing, id = id_, project = task.project.id] { return task_writes::remove(doing, id, project); });
    const bool ok = co_await std::move(run);
    if (ok && self) {
        emit self->deleted(self->id_);
        // Checked again because a slot connected to deleted may have destroyed the screen during
        // the emit.
        if (self) leave(self);
    }
}

QCoro::Task<void> TaskScreen::toggle(TaskDetail task, ChecklistItem item) {
    QPointer<TaskScreen> self(this);
    // Lets one write per item run at a time: a second tap on the same item is ignored until the
    // first is answered, while other items can still be ticked. The id goes in before the first
    // wait, so no tap can slip between the check and the insert.
    if (busyItems_.contains(item.id)) co_return;
    busyItems_.insert(item.id);
    const Doing doing = c_.doing();
    // The new state is the opposite of the item as it was passed in, not of whatever the reader
    // holds by the time the request runs.
    auto run = attempt(this, [doing, task, item] { return task_writes::tick(doing, task, item.id, !item.isDone); });
    co_await std::move(run);
    if (!self) co_return;
    // The outcome of the attempt is not looked at, so the item is released after a failed write
    // too and can be tapped again.
    busyItems_.remove(item.id);
}

QCoro::Task<void> TaskScreen::addFile(TaskDetail task, bool proof) {
    QPointer<TaskScreen> self(this);
    auto pick = pickFile(c_);
    const std::optional<UploadFile> file = co_await std::move(pick);
    if (!file || !self) co_return;
    const Doing doing = c_.doing();
    const UploadFile chosen = *file;
    // Taken before the attempt starts and tied to the chosen path, so the upload carries headers
    // that belong to this file.
    const Api::Headers headers = fileKey_.headersFor(chosen.path);
    auto run = attempt(
        this,
        [self, doing, task, chosen, proof, headers]() -> QCoro::Task<void> {
            auto up = task_writes::addFile(doing, task, chosen, proof, headers);
            co_await std::move(up);
            // Reached only when the upload did not throw. After a failure the key stays as it was
            // for the next try; after a success the next upload gets a new one.
            if (self) self->fileKey_.renew();
        },
        QStringLiteral("Added"));
    co_await std::move(run);
}

QCoro::Task<void> TaskScreen::openFile(StoredFile file) {
    Container *c = &c_;
    auto run = attempt(this, [c, file] { return openStoredFile(*c, file); });
    co_await std::move(run);
}

// The composer runs this inside its Send button's attempt.
QCoro::Task<void> TaskScreen::sendComment(QString text) {
    QPointer<TaskScreen> self(this);
    const auto &value = task_->value();
    if (!value) co_return;
    const TaskDetail task = *value;
    const Doing doing = c_.doing();
    // There is no attempt of its own here: an exception from the post passes to the composer,
    // which then keeps the typed text. The key is renewed only below, so sending again after a
    // failure uses the same key.
    auto post = task_writes::comment(doing, task, text, noteKey_.headers());
    co_await std::move(post);
    if (self) self->noteKey_.renew();
}

QCoro::Task<void> TaskScreen::showHistory() {
    // Needs only the id, so the history can be opened whatever the task's reader holds.
    auto sheet = showTaskHistory(this, c_, id_);
    co_await std::move(sheet);
}
