#pragma once
// Purchase requests: as listed, in full, their lines, files and history.
// Amounts and quantities are decimal texts as the server sends them.
#include "api/models/people.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

namespace purchase_status {
inline const QString requested = QStringLiteral("requested");
inline const QString returned = QStringLiteral("returned");
inline const QString approved = QStringLiteral("approved");
inline const QString ordered = QStringLiteral("ordered");
inline const QString received = QStringLiteral("received");
inline const QString rejected = QStringLiteral("rejected");
inline const QString cancelled = QStringLiteral("cancelled");
} // namespace purchase_status

// A purchase request as listed.
struct PurchaseCard {
    QString id;
    QString kind; // "project", "general" or "company"
    std::optional<ProjectRef> project;
    QString title;
    QString status;
    QString estimatedCost;
    QString cost; // the amount that counts
    std::optional<QDate> expectedOn;
    UserBrief requestedBy;
    QDateTime createdAt;

    static PurchaseCard fromJson(const JsonSource &json);
    friend bool operator==(const PurchaseCard &, const PurchaseCard &) = default;
};

// One item of a purchase request.
struct PurchaseLine {
    QString item;
    QString specification; // make, part number: free text
    QString quantity;
    QString unit;
    QString estimatedCost;
    std::optional<QString> materialLine; // the material-list line it buys, if any

    static PurchaseLine fromJson(const JsonSource &json);
    friend bool operator==(const PurchaseLine &, const PurchaseLine &) = default;
};

// A file of a purchase request.
struct PurchaseAttachment {
    StoredFile file;
    bool isBill = false;
    QDateTime createdAt;

    static PurchaseAttachment fromJson(const JsonSource &json);
    friend bool operator==(const PurchaseAttachment &, const PurchaseAttachment &) = default;
};

// One purchase request in full.
struct PurchaseDetail {
    QString id;
    QString kind;
    std::optional<ProjectRef> project;
    int number = 0; // shown as "P-" + number
    QString title;
    QString status;
    QString vendor;
    QString estimatedCost;
    std::optional<QString> actualCost; // present once a bill amount is entered
    QString cost;
    std::optional<QDate> neededBy;
    std::optional<QDate> expectedOn;
    UserBrief requestedBy;
    QStringList allowedActions;
    QDateTime createdAt;
    QList<PurchaseLine> lines;
    QString description;
    QString link;
    QString orderReference;
    std::optional<QDateTime> approvedAt;
    std::optional<QDateTime> orderedAt;
    std::optional<QDateTime> receivedAt;
    QString closedReason;
    QString returnReason;
    QList<PurchaseAttachment> attachments;

    static PurchaseDetail fromJson(const JsonSource &json);
    friend bool operator==(const PurchaseDetail &, const PurchaseDetail &) = default;
};

// One line of a purchase request's history.
struct PurchaseEvent {
    QString type;
    std::optional<UserBrief> actor; // absent when the server names nobody
    QString note;
    QDateTime createdAt;

    static PurchaseEvent fromJson(const JsonSource &json);
    friend bool operator==(const PurchaseEvent &, const PurchaseEvent &) = default;
};
