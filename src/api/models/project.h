#pragma once
// Projects: as listed and shown, the project page's overview, meetings and the
// material and component lists.
#include "api/models/people.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <optional>

// A plan step as named inside other records (a task's step, a project's current steps).
struct StepRef {
    QString name;

    static StepRef fromJson(const JsonSource &json);
    friend bool operator==(const StepRef &, const StepRef &) = default;
};

// The quotation a project was started from; only validated.
struct QuotationRef {
    static QuotationRef fromJson(const JsonSource &json);
    friend bool operator==(const QuotationRef &, const QuotationRef &) = default;
};

// A project as listed and shown.
struct Project {
    static inline const QString closed = QStringLiteral("closed");

    QString id;
    QString name;
    QString client;
    QString color;
    QString status;
    UserBrief manager;
    QList<UserBrief> helpers;
    std::optional<UserBrief> checker;
    std::optional<QString> myJob; // "manager", "helper" or "checker"
    bool canChangePlan = false;
    int stepsTotal = 0;
    int stepsDone = 0;
    int stepsWorking = 0;
    int stepsWaiting = 0;
    QStringList workingSteps;
    QStringList waitingSteps;
    int taskOpen = 0;
    int taskOverdue = 0;
    QString poState; // "waiting", "received" or "not_needed"
    QStringList warnings;

    static Project fromJson(const JsonSource &json);
    friend bool operator==(const Project &, const Project &) = default;
};

// The figures of one list.
struct ListFigures {
    int lines = 0;
    int notRequested = 0;

    static ListFigures fromJson(const JsonSource &json);
    friend bool operator==(const ListFigures &, const ListFigures &) = default;
};

// The figures of a project's two lists.
struct BothLists {
    ListFigures material;
    ListFigures component;

    static BothLists fromJson(const JsonSource &json);
    friend bool operator==(const BothLists &, const BothLists &) = default;
};

// The project's task counts in the overview; only validated.
struct TaskCounts {
    static TaskCounts fromJson(const JsonSource &json);
    friend bool operator==(const TaskCounts &, const TaskCounts &) = default;
};

// The project's purchase counts in the overview; only validated.
struct PurchaseCounts {
    static PurchaseCounts fromJson(const JsonSource &json);
    friend bool operator==(const PurchaseCounts &, const PurchaseCounts &) = default;
};

// The notes of one project meeting.
struct Meeting {
    QString id;
    QDate heldOn;
    QString attendees;
    QString points;
    QString decisions;
    UserBrief createdBy;
    bool canEdit = false;

    static Meeting fromJson(const JsonSource &json);
    friend bool operator==(const Meeting &, const Meeting &) = default;
};

// The project page's overview.
struct ProjectOverview {
    Project project;
    BothLists lists;
    std::optional<Meeting> lastMeeting;

    static ProjectOverview fromJson(const JsonSource &json);
    friend bool operator==(const ProjectOverview &, const ProjectOverview &) = default;
};

// One line of a project's material or component list.
struct MaterialLine {
    static inline const QString notRequested = QStringLiteral("not_requested");

    QString id;
    QString kind; // "material" or "component"
    QString item;
    QString specification; // make, part number: free text
    QString quantity; // decimal text
    QString unit;
    std::optional<QString> estimatedCost;
    bool inStock = false;
    QString state;
    // The purchase request covering the line, as the server sends it; read its "id",
    // "number" and "status" with jsonText (they may arrive as other kinds).
    std::optional<QJsonObject> purchase;

    static MaterialLine fromJson(const JsonSource &json);
    friend bool operator==(const MaterialLine &, const MaterialLine &) = default;
};
