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

    static ReplyRef fromJson(const JsonSource &json);
    friend bool operator==(const ReplyRef &, const ReplyRef &) = default;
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

    static ChatMessage fromJson(const JsonSource &json);
    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};

// One room in the chat list; the company room has no project.
struct ChatRoom {
    std::optional<ProjectRef> project;
    QString title;
    int unread = 0;
    std::optional<ChatMessage> lastMessage;

    static ChatRoom fromJson(const JsonSource &json);
    friend bool operator==(const ChatRoom &, const ChatRoom &) = default;
};

// One page of a room's messages.
struct MessagePage {
    QList<ChatMessage> results;
    bool hasMore = false; // older messages exist beyond this page

    static MessagePage fromJson(const JsonSource &json);
    friend bool operator==(const MessagePage &, const MessagePage &) = default;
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

    static Notice fromJson(const JsonSource &json);
    friend bool operator==(const Notice &, const Notice &) = default;
};

// One page of the inbox.
struct PagedNotice {
    QList<Notice> results;

    static PagedNotice fromJson(const JsonSource &json);
    friend bool operator==(const PagedNotice &, const PagedNotice &) = default;
};

// The user's notification settings. Each category is an object whose "key" and
// "label" are read with jsonText; a kind is on when its key is not in `muted`.
struct NotificationSettings {
    QStringList muted;
    QList<QJsonObject> categories;

    static NotificationSettings fromJson(const JsonSource &json);
    friend bool operator==(const NotificationSettings &, const NotificationSettings &) = default;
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

    static Badges fromJson(const JsonSource &json);
    friend bool operator==(const Badges &, const Badges &) = default;
};

struct FoundTask {
    QString id;
    QString title;
    QString status;
    UserBrief assignee;

    static FoundTask fromJson(const JsonSource &json);
    friend bool operator==(const FoundTask &, const FoundTask &) = default;
};

struct FoundProject {
    QString id;
    QString name;
    QString client;
    QString status;

    static FoundProject fromJson(const JsonSource &json);
    friend bool operator==(const FoundProject &, const FoundProject &) = default;
};

struct FoundPerson {
    QString id;
    QString email;
    QString fullName;
    QString jobTitle;

    static FoundPerson fromJson(const JsonSource &json);
    friend bool operator==(const FoundPerson &, const FoundPerson &) = default;
};

struct FoundPurchase {
    QString id;
    int number = 0;
    QString title;
    QString status;
    QString vendor;

    static FoundPurchase fromJson(const JsonSource &json);
    friend bool operator==(const FoundPurchase &, const FoundPurchase &) = default;
};

struct FoundQuotation {
    QString id;
    int number = 0;
    QString title;
    QString client;

    static FoundQuotation fromJson(const JsonSource &json);
    friend bool operator==(const FoundQuotation &, const FoundQuotation &) = default;
};

// A meeting hit is known by its project and day.
struct FoundMeeting {
    QDate heldOn;
    QString title;
    ProjectRef project;

    static FoundMeeting fromJson(const JsonSource &json);
    friend bool operator==(const FoundMeeting &, const FoundMeeting &) = default;
};

// The hits of one search, in six groups.
struct SearchResults {
    QList<FoundTask> tasks;
    QList<FoundProject> projects;
    QList<FoundPerson> people;
    QList<FoundPurchase> purchases;
    QList<FoundQuotation> quotations;
    QList<FoundMeeting> meetings;

    static SearchResults fromJson(const JsonSource &json);
    friend bool operator==(const SearchResults &, const SearchResults &) = default;
};
