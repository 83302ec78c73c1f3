#pragma once
// People, files and companies: the records embedded everywhere else, and the
// session's own records (the user, the user's companies and join requests).
#include "api/json_source.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A person as named inside other records.
struct UserBrief {
    QString id;
    QString email;
    QString fullName;

    static UserBrief fromJson(const JsonSource &json);
    friend bool operator==(const UserBrief &, const UserBrief &) = default;
};

// A project as named inside other records.
struct ProjectRef {
    QString id;
    QString name;
    QString color;

    static ProjectRef fromJson(const JsonSource &json);
    friend bool operator==(const ProjectRef &, const ProjectRef &) = default;
};

// A file kept by the server. `url` is handed unchanged to Api::bytes.
struct StoredFile {
    QString id;
    QString name;
    qint64 size = 0; // bytes
    bool isImage = false;
    QString url;
    UserBrief uploadedBy;

    static StoredFile fromJson(const JsonSource &json);
    friend bool operator==(const StoredFile &, const StoredFile &) = default;
};

// The signed-in user.
struct Me {
    QString id;
    QString email;
    QString firstName;
    QString lastName;
    QString fullName;
    QString phone;
    QString jobTitle;

    static Me fromJson(const JsonSource &json);
    friend bool operator==(const Me &, const Me &) = default;
};

// A company that the signed-in user belongs to.
struct Organisation {
    static inline const QString ownerRole = QStringLiteral("owner");

    QString id;
    QString name;
    std::optional<QString> myRole; // "owner" marks the CEO
    std::optional<QString> joinCode; // absent when the server does not send it
    std::optional<QString> timezone; // the company's own zone ("Asia/Kolkata"): its calendar day

    static Organisation fromJson(const JsonSource &json);
    friend bool operator==(const Organisation &, const Organisation &) = default;
};

// One member of the chosen company.
struct Membership {
    QString id;
    UserBrief user;
    QString role; // "owner" marks the CEO; any other role is an employee's

    static Membership fromJson(const JsonSource &json);
    friend bool operator==(const Membership &, const Membership &) = default;
};

// A request to join a company.
struct JoinRequest {
    static inline const QString pending = QStringLiteral("pending");
    static inline const QString rejected = QStringLiteral("rejected");

    QString id;
    QString orgName;
    UserBrief user;
    QString status;
    QString note;
    QDateTime createdAt;

    static JoinRequest fromJson(const JsonSource &json);
    friend bool operator==(const JoinRequest &, const JoinRequest &) = default;
};
