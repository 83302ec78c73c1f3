/*
 * Turns one task record and the id of the signed-in user into plain values and texts, without
 * drawing anything. taskNotions works out the shared answers first, and taskNotices and taskFacts
 * both call it, so they judge the task by the same rules. The current time comes in as an
 * argument, which makes the result depend on the input alone. The order in which entries are
 * appended is the order in which they are returned.
 */
#include "screens/task/task_notions.h"

#include "core/format.h"
#include "ui/rows/task_widgets.h"

namespace {

QString quoted(const QString &text) { return QStringLiteral("\u201C") + text + QStringLiteral("\u201D"); }

} // namespace

TaskNotions taskNotions(const TaskDetail &task, const QString &me) {
    TaskNotions n;
    if (!task.approvers.isEmpty())
        n.checker = task.approvers.first();
    // An empty me matches nobody. Without that test a task whose assignee id is empty would count
    // as the user's own.
    n.iWorkOnIt = !me.isEmpty() && task.assignee.id == me;
    for (const UserBrief &u : task.coWorkers)
        if (!me.isEmpty() && u.id == me)
            n.iWorkOnIt = true;
    const QString &s = task.status;
    n.open = s == TaskCard::todo || s == TaskCard::inProgress || s == TaskCard::onHold;
    const QStringList &a = task.allowedActions;
    n.workAllowed = a.contains("submit") || a.contains("resume") || a.contains("start");
    // Both are needed: the status says the task is still running, the allowed actions say that
    // this user may go on with it.
    n.workLive = n.open && n.workAllowed;
    n.forMyCheck = s == TaskCard::submitted && a.contains("approve");
    // Taken from the two totals, not by counting the items: 5 in all and 3 done leaves 2.
    n.openItems = task.checklistTotal - task.checklistDone;
    // Proof goes to the photos even when it is not an image, and each attachment lands in exactly
    // one of the two lists.
    for (const TaskAttachment &at : task.attachments)
        (at.isProof || at.file.isImage ? n.photos : n.files).append(at);
    return n;
}

QString personName(const UserBrief &user, const QString &me) {
    return !me.isEmpty() && user.id == me ? QStringLiteral("You") : fmt::firstName(user.fullName);
}

// Several notices can stand together: a task on hold that was sent back earlier gets both. The two
// for a submitted task exclude each other, because one needs "approve" among the allowed actions
// and the other needs it absent.
QList<TaskNotice> taskNotices(const TaskDetail &task, const QString &me, const QDateTime &now) {
    const TaskNotions n = taskNotions(task, me);
    const QString assignee = fmt::firstName(task.assignee.fullName);
    QList<TaskNotice> out;
    if (n.forMyCheck) {
        QString title = assignee + " finished it";
        if (task.submittedAt)
            title += " " + fmt::ago(*task.submittedAt, now);
        const bool look = task.checklistTotal > 0 || !n.photos.isEmpty();
        out.append({"check", "amber", title, look ? "Look at the checklist and the photos." : QString()});
    }
    if (task.status == TaskCard::submitted && !task.allowedActions.contains("approve")) {
        // Without an approver the text stays empty and the notice has only its title.
        QString text;
        if (n.checker)
            text = (n.checker->id == me ? QStringLiteral("You check") : fmt::firstName(n.checker->fullName) + " checks") +
                   " it and marks it complete.";
        out.append({"hourglass_empty", "amber", "Finished", text});
    }
    if (task.status == TaskCard::onHold)
        out.append({"pause", "grey", "On hold", task.holdReason});
    // Shown only while the task is open, so the old reason disappears once the work is handed in
    // again.
    if (n.open && task.revisionCount > 0 && !task.returnReason.isEmpty())
        out.append({"undo", "amber", "Sent back for changes", quoted(task.returnReason)});
    if (task.isDeclined)
        out.append({"block", "red", assignee + " cannot do this",
                    task.declineReason.isEmpty() ? QString() : quoted(task.declineReason)});
    return out;
}

QList<TaskFact> taskFacts(const TaskDetail &task, const QString &me, const QDateTime &now) {
    const TaskNotions n = taskNotions(task, me);
    QList<TaskFact> out;
    // The project is named only together with a step; a task without one gets neither line.
    if (task.step) {
        out.append({"Project", "folder", task.project.name, false, {}});
        out.append({"Step", "format_list_bulleted", task.step->name, false, {}});
    }
    if (const auto due = dueText(task, now)) {
        // Once the work is handed in or done there is nothing left to finish, so the label changes
        // to a plain "Due".
        const bool handedIn = task.status == TaskCard::submitted || task.status == TaskCard::done;
        out.append({handedIn ? "Due" : "Finish by", "event", *due, task.isOverdue, {}});
    }
    // The assignee comes first and is the only one marked responsible; co-workers follow in the
    // record's order.
    TaskFact who{"Who", "group", {}, false, {{task.assignee, true}}};
    for (const UserBrief &u : task.coWorkers)
        who.people.append({u, false});
    out.append(who);
    // Left out when someone gave the task to themselves, since the line above already names them.
    if (task.createdBy.id != task.assignee.id)
        out.append({"Given by", "person_outline", {}, false, {{task.createdBy, false}}});
    // Left out while the task waits for this user's own check, which has its own notice.
    if (task.needsApproval && n.checker && !n.forMyCheck)
        out.append({"Checked by", "approval", personName(*n.checker, me), false, {}});
    return out;
}

QString taskEventLine(const TaskEvent &event) {
    static const QHash<QString, QString> verbs = {
        {"created", "created the task"},
        {"edited", "changed the task"},
        {"started", "started"},
        {"submitted", "finished it"},
        {"completed", "marked it complete"},
        {"approved", "checked and completed it"},
        {"returned", "sent it back for changes"},
        {"reopened", "opened it again"},
        {"cancelled", "cancelled it"},
        {"declined", "cannot do it"},
        {"reassigned", "gave it to someone else"},
        {"held", "put it on hold"},
        {"resumed", "continued the work"},
    };
    const QString who = event.actor ? fmt::firstName(event.actor->fullName) : QStringLiteral("The system");
    // A type missing from the table is printed as it came, so a new kind of event still gives a
    // line.
    QString line = who + " " + verbs.value(event.type, event.type);
    if (!event.note.isEmpty())
        line += QStringLiteral(": \u201C") + event.note + QStringLiteral("\u201D");
    return line;
}
