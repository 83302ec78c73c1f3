#pragma once
// The company's figures: the dashboard overview, project money and people's numbers.
// Amounts are decimal texts as the server sends them; a missing amount is "".
#include "api/models/people.h"

#include <QDate>
#include <QList>
#include <optional>

// Parts of the overview that are only validated.
struct OverviewTasks {
    static OverviewTasks fromJson(const JsonSource &json);
    friend bool operator==(const OverviewTasks &, const OverviewTasks &) = default;
};
struct OverviewQuotations {
    static OverviewQuotations fromJson(const JsonSource &json);
    friend bool operator==(const OverviewQuotations &, const OverviewQuotations &) = default;
};
struct OverviewPurchases {
    static OverviewPurchases fromJson(const JsonSource &json);
    friend bool operator==(const OverviewPurchases &, const OverviewPurchases &) = default;
};
struct OverviewProject {
    static OverviewProject fromJson(const JsonSource &json);
    friend bool operator==(const OverviewProject &, const OverviewProject &) = default;
};

// One member's task figures in the overview.
struct OverviewPerson {
    UserBrief user;
    int open = 0;
    int overdue = 0;
    int doneThisWeek = 0;

    static OverviewPerson fromJson(const JsonSource &json);
    friend bool operator==(const OverviewPerson &, const OverviewPerson &) = default;
};

// The company overview of the home dashboard.
struct OrgOverview {
    QList<OverviewPerson> people;

    static OrgOverview fromJson(const JsonSource &json);
    friend bool operator==(const OrgOverview &, const OrgOverview &) = default;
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

    static Payment fromJson(const JsonSource &json);
    friend bool operator==(const Payment &, const Payment &) = default;
};

// The project inside the money records.
struct FinanceProject {
    QString id;
    QString name;
    QString color;
    QString status;

    static FinanceProject fromJson(const JsonSource &json);
    friend bool operator==(const FinanceProject &, const FinanceProject &) = default;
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

    static FinanceDetail fromJson(const JsonSource &json);
    friend bool operator==(const FinanceDetail &, const FinanceDetail &) = default;
};

// Projects counted by payment status; only validated.
struct FinanceStatusCounts {
    static FinanceStatusCounts fromJson(const JsonSource &json);
    friend bool operator==(const FinanceStatusCounts &, const FinanceStatusCounts &) = default;
};

// The money of all projects of the company, in total.
struct FinanceSummary {
    QString poValue;
    QString received;
    QString outstanding;

    static FinanceSummary fromJson(const JsonSource &json);
    friend bool operator==(const FinanceSummary &, const FinanceSummary &) = default;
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

    static FinanceRow fromJson(const JsonSource &json);
    friend bool operator==(const FinanceRow &, const FinanceRow &) = default;
};

// A project in a person's numbers.
struct StatsProject {
    QString id;
    QString name;
    QString color;
    QString job; // "manager", "helper", "checker", or another word for tasks only

    static StatsProject fromJson(const JsonSource &json);
    friend bool operator==(const StatsProject &, const StatsProject &) = default;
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

    static PersonStats fromJson(const JsonSource &json);
    friend bool operator==(const PersonStats &, const PersonStats &) = default;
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

    static StatsRow fromJson(const JsonSource &json);
    friend bool operator==(const StatsRow &, const StatsRow &) = default;
};

// Everyone's numbers for a period.
struct PeopleStats {
    QDate dateFrom;
    QDate dateTo;
    QList<StatsRow> people;

    static PeopleStats fromJson(const JsonSource &json);
    friend bool operator==(const PeopleStats &, const PeopleStats &) = default;
};
