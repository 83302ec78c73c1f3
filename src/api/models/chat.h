#pragma once
// Chat rooms and messages, the inbox, the navigation counters and search hits.
#include "api/models/people.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <optional>

// The message a chat message answers, as quoted with it.
struct ReplyRef {
    UserBrief author;
    QString body;

    static ReplyRef fromJson(const QJsonObject &json);
};

// One chat message, from a page, the answer to a sent message or a live event.
struct ChatMessage {
    QString id;
    UserBrief author;
    QString body;
    std::optional<StoredFile> file;
    std::optional<ReplyRef> replyTo;
    bool isDeleted = false;
    std::optional<QDateTime> editedAt;
    QDateTime createdAt;

    static ChatMessage fromJson(const QJsonObject &json);
};

// One room in the chat list; the company room has no project.
struct ChatRoom {
    std::optional<ProjectRef> project;
    QString title;
    int unread = 0;
    std::optional<ChatMessage> lastMessage;

    static ChatRoom fromJson(const QJsonObject &json);
};

// One page of a room's messages.
struct MessagePage {
    QList<ChatMessage> results;
    bool hasMore = false; // older messages exist beyond this page

    static MessagePage fromJson(const QJsonObject &json);
};

// One notification in the inbox.
struct Notice {
    QString id;
    QString type;
    QString title;
    QString body;
    QString targetType; // "task", "purchase", "project", "step", "quotation", "expense", "join_request"
    std::optional<QString> targetId;
    bool isRead = false;
    QDateTime createdAt;

    static Notice fromJson(const QJsonObject &json);
};

// One page of the inbox.
struct PagedNotice {
    QList<Notice> results;

    static PagedNotice fromJson(const QJsonObject &json);
};

// The user's notification settings. Each category is an object whose "key" and
// "label" are read with jsonText; a kind is on when its key is not in `muted`.
struct NotificationSettings {
    QStringList muted;
    QList<QJsonObject> categories;

    static NotificationSettings fromJson(const QJsonObject &json);
};

// The counters on the navigation for the chosen company.
struct Badges {
    int notifications = 0;
    int toApprove = 0;
    int stepsToCheck = 0;
    int purchasesToApprove = 0;
    int expensesToPay = 0;
    int joinRequests = 0;
    int chat = 0;

    static Badges fromJson(const QJsonObject &json);
};

struct FoundTask {
    QString id;
    QString title;
    QString status;
    UserBrief assignee;

    static FoundTask fromJson(const QJsonObject &json);
};

struct FoundProject {
    QString id;
    QString name;
    QString client;
    QString status;

    static FoundProject fromJson(const QJsonObject &json);
};

struct FoundPerson {
    QString id;
    QString email;
    QString fullName;
    QString jobTitle;

    static FoundPerson fromJson(const QJsonObject &json);
};

struct FoundPurchase {
    QString id;
    int number = 0;
    QString title;
    QString status;
    QString vendor;

    static FoundPurchase fromJson(const QJsonObject &json);
};

struct FoundQuotation {
    QString id;
    int number = 0;
    QString title;
    QString client;

    static FoundQuotation fromJson(const QJsonObject &json);
};

// A meeting hit is known by its project and day.
struct FoundMeeting {
    QDate heldOn;
    QString title;
    ProjectRef project;

    static FoundMeeting fromJson(const QJsonObject &json);
};

// The hits of one search, in six groups.
struct SearchResults {
    QList<FoundTask> tasks;
    QList<FoundProject> projects;
    QList<FoundPerson> people;
    QList<FoundPurchase> purchases;
    QList<FoundQuotation> quotations;
    QList<FoundMeeting> meetings;

    static SearchResults fromJson(const QJsonObject &json);
};
