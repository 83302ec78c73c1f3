#pragma once
// Tasks: as listed, in full, their notes and history, and the home dashboard's groups.
#include "api/models/people.h"
#include "api/models/project.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

// A task as listed. TaskDetail is a TaskCard, so rows, lamps and actions that take a
// card take a detail too.
struct TaskCard {
    static inline const QString todo = QStringLiteral("todo");
    static inline const QString inProgress = QStringLiteral("in_progress");
    static inline const QString submitted = QStringLiteral("submitted");
    static inline const QString onHold = QStringLiteral("on_hold");
    static inline const QString done = QStringLiteral("done");
    static inline const QString cancelled = QStringLiteral("cancelled");

    QString id;
    ProjectRef project;
    std::optional<StepRef> step; // absent for work outside the plan
    QString title;
    QString status;
    UserBrief assignee;
    UserBrief createdBy;
    QString holdReason;
    std::optional<QDate> dueDate;
    std::optional<QString> dueTime; // "HH:MM" or "HH:MM:SS" as the server sends it
    std::optional<QDateTime> dueAt;
    bool isOverdue = false;
    bool isDeclined = false;
    int revisionCount = 0;
    int checklistTotal = 0;
    int checklistDone = 0;

    static TaskCard fromJson(const JsonSource &json);
    friend bool operator==(const TaskCard &, const TaskCard &) = default;
};

// One line of a task's checklist.
struct ChecklistItem {
    QString id;
    QString text;
    bool isDone = false;

    static ChecklistItem fromJson(const JsonSource &json);
    friend bool operator==(const ChecklistItem &, const ChecklistItem &) = default;
};

// A file attached to a task.
struct TaskAttachment {
    StoredFile file;
    bool isProof = false; // given as proof of the work done

    static TaskAttachment fromJson(const JsonSource &json);
    friend bool operator==(const TaskAttachment &, const TaskAttachment &) = default;
};

// One task in full.
struct TaskDetail : TaskCard {
    QString priority; // the task screen marks "high" and "critical"
    bool needsApproval = false;
    QStringList allowedActions;
    QString description;
    QList<UserBrief> coWorkers;
    QList<UserBrief> approvers;
    std::optional<QDateTime> submittedAt;
    QString declineReason;
    QString returnReason;
    QList<ChecklistItem> checklist;
    QList<TaskAttachment> attachments;

    static TaskDetail fromJson(const JsonSource &json);
    friend bool operator==(const TaskDetail &, const TaskDetail &) = default;
};

// A note on a task.
struct Comment {
    UserBrief author;
    QString body;
    QDateTime createdAt;

    static Comment fromJson(const JsonSource &json);
    friend bool operator==(const Comment &, const Comment &) = default;
};

// One line of a task's history.
struct TaskEvent {
    QString type;
    std::optional<UserBrief> actor; // absent for what the server did by itself
    QString note;
    QDateTime createdAt;

    static TaskEvent fromJson(const JsonSource &json);
    friend bool operator==(const TaskEvent &, const TaskEvent &) = default;
};

// One group of MyWork; `count` is the server's and need not equal tasks.size().
struct TaskBucket {
    int count = 0;
    QList<TaskCard> tasks;

    static TaskBucket fromJson(const JsonSource &json);
    friend bool operator==(const TaskBucket &, const TaskBucket &) = default;
};

// The dashboard's headline counts.
struct MyWorkSummary {
    int overdue = 0;
    int dueToday = 0;

    static MyWorkSummary fromJson(const JsonSource &json);
    friend bool operator==(const MyWorkSummary &, const MyWorkSummary &) = default;
};

// The signed-in user's task groups for the home dashboard.
struct MyWork {
    TaskBucket todo;
    TaskBucket inProgress;
    TaskBucket onHold;
    TaskBucket waitingApproval;
    TaskBucket toApprove;
    TaskBucket assignedByMe;
    TaskBucket declined;
    MyWorkSummary summary;

    static MyWork fromJson(const JsonSource &json);
    friend bool operator==(const MyWork &, const MyWork &) = default;
};
