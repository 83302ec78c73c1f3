#pragma once
// Quotations for clients and expenses claimed back.
#include "api/models/people.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

// A quotation as listed.
struct QuotationCard {
    QString id;
    int number = 0; // shown as "Q-" + number
    QString client;
    QString title;
    QString status; // "preparing", "sent", "rework", "approved" or "rejected"
    int revision = 0;
    std::optional<QDate> prepareBy;
    bool isLate = false;
    std::optional<QDateTime> sentAt;
    int fileCount = 0;
    int openTasks = 0;
    QStringList allowedActions;

    static QuotationCard fromJson(const JsonSource &json);
    friend bool operator==(const QuotationCard &, const QuotationCard &) = default;
};

// One PDF of a quotation.
struct QuotationFile {
    StoredFile file;
    int revision = 0;
    QDateTime createdAt;

    static QuotationFile fromJson(const JsonSource &json);
    friend bool operator==(const QuotationFile &, const QuotationFile &) = default;
};

// One quotation in full: the card's fields, then its own.
struct QuotationDetail {
    QString id;
    int number = 0;
    QString client;
    QString title;
    QString status;
    int revision = 0;
    std::optional<QDate> prepareBy;
    bool isLate = false;
    std::optional<QDateTime> sentAt;
    int fileCount = 0;
    int openTasks = 0;
    QStringList allowedActions;
    QString requirementNotes;
    QList<QuotationFile> files;
    std::optional<ProjectRef> project; // the project started from it

    static QuotationDetail fromJson(const JsonSource &json);
    friend bool operator==(const QuotationDetail &, const QuotationDetail &) = default;
};

// One receipt file of an expense.
struct ExpenseReceipt {
    QString id;
    StoredFile file;

    static ExpenseReceipt fromJson(const JsonSource &json);
    friend bool operator==(const ExpenseReceipt &, const ExpenseReceipt &) = default;
};

// One expense claim.
struct Expense {
    QString id;
    UserBrief user;
    std::optional<ProjectRef> project; // absent for the company's own expenses
    QDate spentOn;
    QString amount;
    QString description;
    QString status; // "submitted", "paid" or "rejected"
    std::optional<QDate> paidOn;
    QString paidHow;
    QString decisionNote;
    QList<ExpenseReceipt> receipts;
    QStringList allowedActions;

    static Expense fromJson(const JsonSource &json);
    friend bool operator==(const Expense &, const Expense &) = default;
};

// One person's waiting claims in the expense totals.
struct PersonTotal {
    UserBrief user;
    int waitingCount = 0;

    static PersonTotal fromJson(const JsonSource &json);
    friend bool operator==(const PersonTotal &, const PersonTotal &) = default;
};

// The expense totals of the chosen company.
struct ExpenseSummary {
    QString myWaiting;
    QString myPaid;
    QString waiting;
    int waitingCount = 0;
    QString paid;
    QList<PersonTotal> people;

    static ExpenseSummary fromJson(const JsonSource &json);
    friend bool operator==(const ExpenseSummary &, const ExpenseSummary &) = default;
};
