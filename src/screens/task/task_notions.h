#pragma once
// What the task screen works out from one task and the signed-in user, before
// anything is drawn: who checks it, whether the user works on it, whether work
// can go on, which attachments are photos, and the texts of the notices, the
// facts and the history lines. Pure, so each rule is tested as a table.
#include "api/models/task.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct TaskNotions {
    std::optional<UserBrief> checker; // the first approver
    bool iWorkOnIt = false;            // assignee or co-worker
    bool open = false;                 // todo, in progress or on hold
    bool workAllowed = false;          // start, submit or resume allowed
    bool workLive = false;             // open and work allowed: ticking and photos
    bool forMyCheck = false;           // submitted and approve allowed
    int openItems = 0;                 // from the record's counts
    QList<TaskAttachment> photos;      // proof or pictures
    QList<TaskAttachment> files;       // the rest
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
QList<TaskNotice> taskNotices(const TaskDetail &task, const QString &me,
                              const QDateTime &now = QDateTime::currentDateTime());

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
QList<TaskFact> taskFacts(const TaskDetail &task, const QString &me,
                          const QDateTime &now = QDateTime::currentDateTime());

// "You" for the signed-in user, else the first name.
QString personName(const UserBrief &user, const QString &me);

// One line of the history: who did what, with the note in curly quotes.
QString taskEventLine(const TaskEvent &event);
