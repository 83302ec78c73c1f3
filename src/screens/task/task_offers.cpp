/*
 * Decides which buttons, menu entries and reason sheets a user gets for a task, going by its
 * status and allowed actions. taskFooter is one chain in which the first match wins, so the order
 * of its branches is the rule itself. taskMenu tests each action on its own and can return many
 * entries. A button or entry carries its action as a string, and those that ask for a reason are
 * matched by the sheets of reasonSheet.
 */
#include "screens/task/task_offers.h"

#include "core/format.h"
#include "screens/task/task_notions.h"

TaskFooter taskFooter(const TaskDetail &task, const QString &me) {
    const TaskNotions n = taskNotions(task, me);
    const QStringList &a = task.allowedActions;
    const QString &s = task.status;
    const QString assignee = fmt::firstName(task.assignee.fullName);
    TaskFooter f;
    // Comes before the general "approve" branch further down. The same right on a task that was
    // not submitted ends in row 6, with a quieter button and no way to send it back.
    if (s == TaskCard::submitted && a.contains("approve")) {
        f.row = 1;
        f.buttons = {{"Check and complete", Btn::primary, "check", FooterDo::act, "approve",
                      "Complete. " + assignee + " has been told"},
                     {"Send back for changes", Btn::grey, "undo", FooterDo::sendBack, "return", std::nullopt}};
    } else if (s == TaskCard::submitted && n.iWorkOnIt) {
        // The user has handed the work in and can only wait, so there is no button here, even if
        // "reopen" is allowed.
        f.row = 2;
        f.waiting = n.checker ? "Finished. " + fmt::firstName(n.checker->fullName) + " checks it" : QString("Finished");
    } else if (a.contains("resume")) {
        // Stands before "start" and "submit": a task that allows both "resume" and "submit" offers
        // only to continue.
        f.row = 3;
        f.buttons = {{"Continue work", Btn::primary, "play_arrow", FooterDo::act, "resume", std::nullopt}};
    } else if (s == TaskCard::todo && a.contains("start")) {
        f.row = 4;
        f.buttons = {{"Start work", Btn::primary, "play_arrow", FooterDo::act, "start", "Started"}};
        if (a.contains("decline"))
            f.buttons.append({"I can\u2019t do this", Btn::text, {}, FooterDo::reason, "decline", "They have been told"});
    } else if (a.contains("submit")) {
        f.row = 5;
        // When the user is also the checker nobody else has to be told, so the message is just
        // "Done".
        const bool toChecker = task.needsApproval && n.checker && n.checker->id != me;
        FooterButton finish{"Mark as finished", Btn::primary, "check", FooterDo::act, "submit",
                            toChecker ? "Sent to " + fmt::firstName(n.checker->fullName) + " to check" : QString("Done")};
        // With 5 items and 3 done the button is disabled and the note below counts 2 left. A task
        // without a checklist has 0 open items, so it can be finished at once.
        finish.enabled = n.openItems <= 0;
        f.buttons = {finish};
        if (a.contains("hold"))
            f.buttons.append({"Put on hold", Btn::text, "pause", FooterDo::reason, "hold", "On hold"});
        if (n.openItems > 0)
            f.note = "Tick the checklist first: " + fmt::count(n.openItems, "item") + " left";
    } else if (a.contains("approve")) {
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
    if (a.contains("edit"))
        out.append({"edit", "Change the task", "edit", "grey"});
    // Row 5 of the footer has its own hold button, so the menu keeps this entry for a task still
    // to be started.
    if (a.contains("hold") && task.status == TaskCard::todo)
        out.append({"hold", "Put on hold", "pause", "grey"});
    if (a.contains("reassign"))
        out.append({"reassign", "Give to someone else", "swap_horiz", "grey"});
    if (a.contains("cancel"))
        out.append({"cancel", "Cancel the task", "block", "grey"});
    if (a.contains("reopen"))
        out.append({"reopen", "Open it again", "replay", "grey"});
    if (a.contains("delete"))
        out.append({"delete", "Delete", "delete_outline", "red"});
    // Added without a test, so the menu always has at least one entry.
    out.append({"history", "What happened so far", "history", "grey"});
    return out;
}

ReasonSheet reasonSheet(const QString &action, const TaskDetail &task) {
    // The only sheet with ready answers to pick from; the others pass an empty list.
    if (action == "hold")
        return {action, "Put on hold", "Why is it on hold?", "Put on hold",
                {"Waiting for material", "Waiting for the client", "Waiting for another task", "Machine not free"},
                "On hold"};
    if (action == "decline")
        return {action, "I can\u2019t do this", "Why not?", "Tell " + fmt::firstName(task.createdBy.fullName), {},
                "They have been told"};
    if (action == "cancel")
        return {action, "Cancel this task", "Why?", "Cancel the task", {}, "Cancelled"};
    // Everything that is not one of the three above ends here and comes back with the action
    // "reopen", so callers should pass only the four known names.
    return {"reopen", "Open it again", "What is still to do?", "Open again", {}, std::nullopt};
}
