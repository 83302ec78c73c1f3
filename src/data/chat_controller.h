#pragma once
// The chat of one room. Unlike the data readers it does not fetch again on
// change keys: it keeps its own list, pages back on request and takes new and
// changed messages straight from the live events.
#include "api/models/chat.h"
#include "core/upload_file.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class Container;
class LiveTopicLease;
struct LiveEvent;

struct ChatState {
    QList<ChatMessage> messages; // oldest first
    bool loading = true; // only before the first load has ended
    bool hasMore = false; // older messages exist before the first one held
    std::optional<QString> error;
};

// One room: the scope "org" is the chosen company's room, any other scope a
// project's id. Every change publishes a new state.
class ChatController : public QObject {
    Q_OBJECT
public:
    // Starts listening to the live events and loads at once; starts over on a
    // new chain and, for the company room, on a change of company.
    ChatController(Container &container, QString scope, QObject *parent = nullptr);
    ~ChatController() override;

    const QString &scope() const { return scope_; }
    const ChatState &state() const { return state_; }

    // The newest page, replacing what is held. An ApiError ends in the state
    // (or, when messages are shown, leaves them); it is not thrown.
    QCoro::Task<void> load();
    // The page before the oldest held message, put in front. Ignored while one
    // runs, or when there is nothing older. Failures go to the caller.
    QCoro::Task<void> older();
    // Adds the message once the server stored it, unless the room has started
    // over since (another company, another server): the answer is of a room
    // no longer shown. The Idempotency-Key makes a repeat of the same send
    // (after a lost answer) the same message; none given, a new one is made.
    // Failures go to the caller.
    QCoro::Task<void> send(QString text, std::optional<UploadFile> file = std::nullopt, QString idempotencyKey = {});
    static QString newSendKey();
    // Marks the room read for the user; a refusal is ignored.
    QCoro::Task<void> markRead();
    // Held by a view while it shows the room on screen. Only then is the room
    // marked read: after each load and each new message, and when it comes on
    // screen with messages that came while nobody saw them.
    std::shared_ptr<void> onScreen();

signals:
    void changed();

private:
    // The room's path on the server with `tail` ("/messages/"); "" names the room.
    QString roomPath(const char *tail) const;
    void publish(ChatState next);
    // Drops what is held and loads afresh.
    void startOver();
    void add(const ChatMessage &message);
    void onLive(const LiveEvent &event);
    bool belongsHere(const LiveEvent &event) const;
    // Fire and forget: nothing they throw reaches the event loop.
    void startLoad();
    void startMarkRead();

    Container &container_;
    QString scope_;
    std::shared_ptr<LiveTopicLease> topic_;
    ChatState state_;

    quint64 roomGen_ = 0; // grows when the room starts over
    quint64 loadGen_ = 0; // grows with every load; older pages of an earlier one are dropped
    bool loadRunning_ = false;
    // What arrived while a load ran, so its page does not lose it.
    QList<ChatMessage> addedDuringLoad_;
    QHash<QString, ChatMessage> changedDuringLoad_;
    int onScreen_ = 0;
    bool owesReadMark_ = false; // loaded or heard something while off screen
    bool olderRunning_ = false;
    quint64 olderTicket_ = 0;
};

// The controller of a scope while any view holds a handle; for a project
// room it keeps "project:" + id subscribed. It is dropped one event-loop turn
// after the last handle goes; the next call starts a fresh one.
std::shared_ptr<ChatController> chatProvider(Container &container, const QString &scope);
// Whether a controller of the scope exists (for tests).
bool chatControllerAlive(Container &container, const QString &scope);
