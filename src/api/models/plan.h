#pragma once
// A project's plan: its steps, the company's standard steps and the plan's history.
#include "api/models/people.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

// A file attached to a plan step.
struct StepAttachment {
    StoredFile file;

    static StepAttachment fromJson(const JsonSource &json);
    friend bool operator==(const StepAttachment &, const StepAttachment &) = default;
};

// One step of a project's plan.
struct PlanStep {
    static inline const QString inProgress = QStringLiteral("in_progress");
    static inline const QString waitingCheck = QStringLiteral("waiting_check");
    static inline const QString finished = QStringLiteral("finished");
    static inline const QString leftOut = QStringLiteral("left_out");

    QString id;
    QString project; // the project's id
    QString name;
    QString track; // "hardware", "software" or "common"
    QString kind; // "work", "check", "client" or "close"
    QString rule;
    QString state;
    std::optional<QDateTime> handedInAt;
    std::optional<UserBrief> handedInBy;
    std::optional<QDateTime> checkedAt;
    std::optional<UserBrief> checkedBy;
    QString returnReason;
    std::optional<QDate> clientApprovedOn;
    QString note;
    int taskTotal = 0;
    int taskDone = 0;
    bool workStarted = false;
    QStringList allowedActions;
    QStringList blockers;
    QList<StepAttachment> attachments;

    static PlanStep fromJson(const JsonSource &json);
    friend bool operator==(const PlanStep &, const PlanStep &) = default;
};

// One standard step of the company.
struct StepTemplate {
    QString id;
    QString name;
    QString track;
    QString kind;
    bool needsCheck = false;
    bool defaultOn = false;

    static StepTemplate fromJson(const JsonSource &json);
    friend bool operator==(const StepTemplate &, const StepTemplate &) = default;
};

// One line of a project plan's history.
struct PlanEvent {
    QString type;
    QString stepName; // empty for events of the whole project
    std::optional<UserBrief> actor; // absent for what the server did by itself
    QString note;
    QDateTime createdAt;

    static PlanEvent fromJson(const JsonSource &json);
    friend bool operator==(const PlanEvent &, const PlanEvent &) = default;
};
