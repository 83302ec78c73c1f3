#pragma once
// The company's figures: the dashboard overview, project money and people's numbers.
// Amounts are decimal texts as the server sends them; a missing amount is "".
#include "api/models/people.h"

#include <QDate>
#include <QList>
#include <optional>

// Parts of the overview that are only validated.
struct OverviewTasks {
    static OverviewTasks fromJson(const QJsonObject &json);
};
struct OverviewQuotations {
    static OverviewQuotations fromJson(const QJsonObject &json);
};
struct OverviewPurchases {
    static OverviewPurchases fromJson(const QJsonObject &json);
};
struct OverviewProject {
    static OverviewProject fromJson(const QJsonObject &json);
};

// One member's task figures in the overview.
struct OverviewPerson {
    UserBrief user;
    int open = 0;
    int overdue = 0;
    int doneThisWeek = 0;

    static OverviewPerson fromJson(const QJsonObject &json);
};

// The company overview of the home dashboard.
struct OrgOverview {
    QList<OverviewPerson> people;

    static OrgOverview fromJson(const QJsonObject &json);
};

// One payment agreed with the client under the order.
struct Payment {
    QString id;
    QString label;
    QString amount;
    std::optional<QDate> dueDate;
    std::optional<QDate> receivedOn;
    bool isReceived = false; // as sent, not derived from receivedOn
    QString reference;

    static Payment fromJson(const QJsonObject &json);
};

// The project inside the money records.
struct FinanceProject {
    QString id;
    QString name;
    QString color;
    QString status;

    static FinanceProject fromJson(const QJsonObject &json);
};

// One project's money.
struct FinanceDetail {
    QString poState; // "waiting", "received" or "not_needed"
    bool poNotNeeded = false;
    QString poNumber;
    QString poValue;
    std::optional<QDate> poDate;
    QString received;
    QString outstanding;
    QString spent;
    QString committed;
    QString expenses;
    QString expensesWaiting;
    QString margin; // a leading minus sign is a loss
    bool canEdit = false;
    std::optional<StoredFile> poFile;
    QList<Payment> payments;

    static FinanceDetail fromJson(const QJsonObject &json);
};

// Projects counted by payment status; only validated.
struct FinanceStatusCounts {
    static FinanceStatusCounts fromJson(const QJsonObject &json);
};

// The money of all projects of the company, in total.
struct FinanceSummary {
    QString poValue;
    QString received;
    QString outstanding;

    static FinanceSummary fromJson(const QJsonObject &json);
};

// One project's line in the money of all projects.
struct FinanceRow {
    FinanceProject project;
    QString poState;
    QString poValue;
    QString received;
    QString outstanding;
    QString spent;
    QString expenses;

    static FinanceRow fromJson(const QJsonObject &json);
};

// A project in a person's numbers.
struct StatsProject {
    QString id;
    QString name;
    QString color;
    QString job; // "manager", "helper", "checker", or another word for tasks only

    static StatsProject fromJson(const QJsonObject &json);
};

// One person's numbers for a period.
struct PersonStats {
    UserBrief user;
    int tasksFinished = 0;
    int onTime = 0;
    int late = 0;
    int sentBack = 0;
    int openNow = 0;
    int overdueNow = 0;
    int onHoldNow = 0;
    int waitingApprovalNow = 0;
    QString expensesClaimed;
    QString expensesPaid;
    QString expensesWaiting;
    QList<StatsProject> projects;

    static PersonStats fromJson(const QJsonObject &json);
};

// One person's line in everyone's numbers.
struct StatsRow {
    UserBrief user;
    int tasksFinished = 0;
    int onTime = 0;
    int late = 0;
    int overdueNow = 0;
    QString expensesClaimed;
    QList<StatsProject> projects;

    static StatsRow fromJson(const QJsonObject &json);
};

// Everyone's numbers for a period.
struct PeopleStats {
    QDate dateFrom;
    QDate dateTo;
    QList<StatsRow> people;

    static PeopleStats fromJson(const QJsonObject &json);
};
