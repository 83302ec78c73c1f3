#pragma once
// The task screen's pure rules, each tested as a table. Two parts:
// - what it works out from one task and the signed-in user, before anything is
//   drawn: who checks it, whether the user works on it, whether work can go on,
//   which attachments are photos, and the texts of the notices, the facts and
//   the history lines;
// - what it offers the user: the one next step of the footer, the rarer
//   changes of the "This task" menu and the reason sheets. Rights are the
//   server's: nothing is offered that allowed_actions lacks.
#include "api/models/task.h"
#include "ui/kit/button.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// ---- what the task says ----------------------------------------------------------

struct TaskNotions {
    std::optional<UserBrief> checker; // the first approver
    bool iWorkOnIt = false; // assignee or co-worker
    bool open = false; // todo, in progress or on hold
    bool workAllowed = false; // start, submit or resume allowed
    bool workLive = false; // open and work allowed: ticking and photos
    bool forMyCheck = false; // submitted and approve allowed
    int openItems = 0; // from the record's counts
    QList<TaskAttachment> photos; // proof or pictures
    QList<TaskAttachment> files; // the rest
};

TaskNotions taskNotions(const TaskDetail &task, const QString &me);

// One tinted notice over the facts.
struct TaskNotice {
    QString icon;
    QString tone;
    QString title;
    QString text; // empty: no second line
    bool operator==(const TaskNotice &) const = default;
};
QList<TaskNotice> taskNotices(const TaskDetail &task, const QString &me, const QDateTime &now);

// One line of the card of facts: a text value, or people.
struct TaskFactPerson {
    UserBrief user;
    bool responsible = false;
};
struct TaskFact {
    QString label;
    QString icon;
    QString value;
    bool late = false;
    QList<TaskFactPerson> people;
};
QList<TaskFact> taskFacts(const TaskDetail &task, const QString &me, const QDateTime &now);

// "You" for the signed-in user, else the first name.
QString personName(const UserBrief &user, const QString &me);

// One line of the history: who did what, with the note in curly quotes.
QString taskEventLine(const TaskEvent &event);

// ---- what the user is offered ----------------------------------------------------

// How a footer button acts.
enum class FooterDo {
    act, // taskAct with no body
    sendBack, // the send-back sheet
    reason, // a reason sheet for `action`
};

struct FooterButton {
    QString label;
    Btn look = Btn::primary;
    QString icon;
    FooterDo does = FooterDo::act;
    QString action;
    std::optional<QString> done; // the snack bar after success
    bool enabled = true;
};

struct TaskFooter {
    int row = 8; // the row of the footer table that decided; 8: no footer bar
    QList<FooterButton> buttons;
    std::optional<QString> note;
    QString waiting; // row 2: the centred text beside a waiting lamp
};

TaskFooter taskFooter(const TaskDetail &task, const QString &me);

struct MenuChoice {
    QString value;
    QString label;
    QString icon;
    QString tone;
};
QList<MenuChoice> taskMenu(const TaskDetail &task);

struct ReasonSheet {
    QString action;
    QString title;
    QString label;
    QString button;
    QStringList quick;
    std::optional<QString> done;
};
// The sheet for "hold", "decline", "cancel" or "reopen".
ReasonSheet reasonSheet(const QString &action, const TaskDetail &task);

// Whether the task, read again after an answer was lost, shows `action` done:
// it stands where that action leads.
bool taskShowsDone(const QString &action, const TaskDetail &task);
