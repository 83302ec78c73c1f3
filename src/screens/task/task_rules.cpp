/*
 * Turns one task and the signed-in user's id into plain values for the screen to draw: notices,
 * facts, footer buttons, menu entries and reason sheets. taskNotions draws the shared conclusions
 * first, and the notices, facts and footer build on its result, so they agree on who checks and
 * who works. Nothing here touches a widget or the server, and the time comes in as `now`. Offers
 * are read from allowedActions, while the status decides their wording and place. After a lost
 * answer, taskShowsDone compares the task read again with where the action leads.
 */
#include "screens/task/task_rules.h"

#include "core/format.h"
#include "ui/rows/task_widgets.h"

namespace {

QString quoted(const QString &text) { return QStringLiteral("\u201C") + text + QStringLiteral("\u201D"); }

} // namespace

// An empty `me` matches nobody, so before the user is known a task without an assignee id is not
// taken for the user's own.
TaskNotions taskNotions(const TaskDetail &task, const QString &me) {
    TaskNotions n;
    if (!task.approvers.isEmpty()) n.checker = task.approvers.first();
    n.iWorkOnIt = !me.isEmpty() && task.assignee.id == me;
    for (const UserBrief &u : task.coWorkers)
        if (!me.isEmpty() && u.id == me) n.iWorkOnIt = true;
    const QString &s = task.status;
    n.open = s == TaskCard::todo || s == TaskCard::inProgress || s == TaskCard::onHold;
    const QStringList &a = task.allowedActions;
    n.workAllowed = a.contains("submit") || a.contains("resume") || a.contains("start");
    n.workLive = n.open && n.workAllowed;
    n.forMyCheck = s == TaskCard::submitted && a.contains("approve");
    // Taken from the two counts and not clamped: 5 in total with 3 done gives 2. taskFooter
    // therefore tests for <= 0 rather than for exactly 0.
    n.openItems = task.checklistTotal - task.checklistDone;
    // The condition picks the list to append to. Proof counts as a photo even when the file is no
    // image, so a PDF handed in as proof lands in photos.
    for (const TaskAttachment &at : task.attachments) (at.isProof || at.file.isImage ? n.photos : n.files).append(at);
    return n;
}

QString personName(const UserBrief &user, const QString &me) {
    return !me.isEmpty() && user.id == me ? QStringLiteral("You") : fmt::firstName(user.fullName);
}

// Notices come out in the order of the tests below, and several can apply at once: isDeclined is
// tested apart from the status, so a declined task on hold gives two.
QList<TaskNotice> taskNotices(const TaskDetail &task, const QString &me, const QDateTime &now) {
    const TaskNotions n = taskNotions(task, me);
    const QString assignee = fmt::firstName(task.assignee.fullName);
    QList<TaskNotice> out;
    if (n.forMyCheck) {
        QString title = assignee + " finished it";
        if (task.submittedAt) title += " " + fmt::ago(*task.submittedAt, now);
        // The second line is set only when there is a checklist or a photo to look at; otherwise
        // the notice is the title alone.
        const bool look = task.checklistTotal > 0 || !n.photos.isEmpty();
        out.append({"check", "amber", title, look ? "Look at the checklist and the photos." : QString()});
    }
    // The counterpart of the notice above: that one needs "approve" and this one needs it missing,
    // so a submitted task shows exactly one of them. Without a checker the text stays empty.
    if (task.status == TaskCard::submitted && !task.allowedActions.contains("approve")) {
        QString text;
        if (n.checker)
            text =
                (n.checker->id == me ? QStringLiteral("You check") : fmt::firstName(n.checker->fullName) + " checks") +
                " it and marks it complete.";
        out.append({"hourglass_empty", "amber", "Finished", text});
    }
    if (task.status == TaskCard::onHold) out.append({"pause", "grey", "On hold", task.holdReason});
    // The reason is shown only while the task is open, so it disappears once the work is handed in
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
    // Project and step go together: a task without a step gets neither line, whatever its project
    // holds.
    if (task.step) {
        out.append({"Project", "folder", task.project.name, false, {}});
        out.append({"Step", "format_list_bulleted", task.step->name, false, {}});
    }
    if (const auto due = dueText(task, now)) {
        const bool handedIn = task.status == TaskCard::submitted || task.status == TaskCard::done;
        out.append({handedIn ? "Due" : "Finish by", "event", *due, task.isOverdue, {}});
    }
    // The assignee leads the list and is the only one marked responsible; co-workers follow in the
    // task's order.
    TaskFact who{"Who", "group", {}, false, {{task.assignee, true}}};
    for (const UserBrief &u : task.coWorkers) who.people.append({u, false});
    out.append(who);
    if (task.createdBy.id != task.assignee.id)
        out.append({"Given by", "person_outline", {}, false, {{task.createdBy, false}}});
    // Left out when the task is waiting for this user's own check, because taskNotices and the
    // footer already say so.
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
    // A type that is not in the table is shown as its raw name, so a new kind of event still gives
    // a readable line.
    QString line = who + " " + verbs.value(event.type, event.type);
    if (!event.note.isEmpty()) line += QStringLiteral(": \u201C") + event.note + QStringLiteral("\u201D");
    return line;
}

// ---- what the user is offered ----------------------------------------------------

TaskFooter taskFooter(const TaskDetail &task, const QString &me) {
    // The first matching branch decides, so the order is the rule. Someone who both works on a
    // submitted task and may approve it gets row 1, the check, and not the waiting text of row 2.
    // With no match, row keeps its default 8, which footerFor turns into no footer.
    const TaskNotions n = taskNotions(task, me);
    const QStringList &a = task.allowedActions;
    const QString &s = task.status;
    const QString assignee = fmt::firstName(task.assignee.fullName);
    TaskFooter f;
    if (s == TaskCard::submitted && a.contains("approve")) {
        f.row = 1;
        f.buttons = {{"Check and complete", Btn::primary, "check", FooterDo::act, "approve",
                      "Complete. " + assignee + " has been told"},
                     {"Send back for changes", Btn::grey, "undo", FooterDo::sendBack, "return", std::nullopt}};
    } else if (s == TaskCard::submitted && n.iWorkOnIt) {
        f.row = 2;
        f.waiting = n.checker ? "Finished. " + fmt::firstName(n.checker->fullName) + " checks it" : QString("Finished");
    } else if (a.contains("resume")) {
        f.row = 3;
        f.buttons = {{"Continue work", Btn::primary, "play_arrow", FooterDo::act, "resume", std::nullopt}};
    } else if (s == TaskCard::todo && a.contains("start")) {
        f.row = 4;
        f.buttons = {{"Start work", Btn::primary, "play_arrow", FooterDo::act, "start", "Started"}};
        if (a.contains("decline"))
            f.buttons.append(
                {"I can\u2019t do this", Btn::text, {}, FooterDo::reason, "decline", "They have been told"});
    } else if (a.contains("submit")) {
        f.row = 5;
        // Only the text after success depends on this. A user who is the first approver reads
        // "Done", since there is nobody else to send it to.
        const bool toChecker = task.needsApproval && n.checker && n.checker->id != me;
        FooterButton finish{"Mark as finished",
                            Btn::primary,
                            "check",
                            FooterDo::act,
                            "submit",
                            toChecker ? "Sent to " + fmt::firstName(n.checker->fullName) + " to check"
                                      : QString("Done")};
        // With 2 items open the button is still listed but disabled, and the note below says how
        // many are left.
        finish.enabled = n.openItems <= 0;
        f.buttons = {finish};
        if (a.contains("hold"))
            f.buttons.append({"Put on hold", Btn::text, "pause", FooterDo::reason, "hold", "On hold"});
        if (n.openItems > 0) f.note = "Tick the checklist first: " + fmt::count(n.openItems, "item") + " left";
    } else if (a.contains("approve")) {
        // Reached only when the task is not submitted, as row 1 has taken that case: approving
        // here completes work that was not handed in.
        f.row = 6;
        f.buttons = {{"Mark as complete", Btn::grey, "check", FooterDo::act, "approve", "Complete"}};
    } else if (a.contains("reopen")) {
        f.row = 7;
        f.buttons = {{"Open it again", Btn::grey, {}, FooterDo::reason, "reopen", std::nullopt}};
    }
    return f;
}

QList<MenuChoice> taskMenu(const TaskDetail &task) {
    const QStringList &a = task.allowedActions;
    QList<MenuChoice> out;
    if (a.contains("edit")) out.append({"edit", "Change the task", "edit", "grey"});
    if (a.contains("hold") && task.status == TaskCard::todo) out.append({"hold", "Put on hold", "pause", "grey"});
    if (a.contains("reassign")) out.append({"reassign", "Give to someone else", "swap_horiz", "grey"});
    if (a.contains("cancel")) out.append({"cancel", "Cancel the task", "block", "grey"});
    if (a.contains("reopen")) out.append({"reopen", "Open it again", "replay", "grey"});
    if (a.contains("delete")) out.append({"delete", "Delete", "delete_outline", "red"});
    // Added without a condition, so the menu is never empty, even when allowedActions is.
    out.append({"history", "What happened so far", "history", "grey"});
    return out;
}

ReasonSheet reasonSheet(const QString &action, const TaskDetail &task) {
    if (action == "hold")
        return {action,
                "Put on hold",
                "Why is it on hold?",
                "Put on hold",
                {"Waiting for material", "Waiting for the client", "Waiting for another task", "Machine not free"},
                "On hold"};
    if (action == "decline")
        return {action, "I can\u2019t do this", "Why not?", "Tell " + fmt::firstName(task.createdBy.fullName),
                {},     "They have been told"};
    if (action == "cancel") return {action, "Cancel this task", "Why?", "Cancel the task", {}, "Cancelled"};
    // Any action other than the three above ends here, so a new kind of reason needs its own
    // branch before this line.
    return {"reopen", "Open it again", "What is still to do?", "Open again", {}, std::nullopt};
}

bool taskShowsDone(const QString &action, const TaskDetail &task) {
    const QString &s = task.status;
    if (action == "start") return s == TaskCard::inProgress;
    // Work that needs no check is done the moment it is handed in.
    if (action == "submit") return s == TaskCard::submitted || s == TaskCard::done;
    if (action == "approve") return s == TaskCard::done;
    if (action == "return") return s == TaskCard::inProgress;
    if (action == "hold") return s == TaskCard::onHold;
    // Both states count, since the task may go on as started or as not yet started.
    if (action == "resume" || action == "reopen") return s == TaskCard::todo || s == TaskCard::inProgress;
    if (action == "decline") return task.isDeclined;
    if (action == "cancel") return s == TaskCard::cancelled;
    return false;
}
