#include "chat_controller.h"

#include "answers.h"
#include "read_aside.h"
#include "reader.h"

#include "core/api.h"
#include "core/change_keys.h"
#include "core/container.h"
#include "core/keyed_registry.h"
#include "data/data_parts.h"
#include "data/server_path.h"
#include "core/live_event.h"
#include "core/live_topics.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <utility>

namespace {

const QString kOrgScope = QStringLiteral("org");

// Runs a task nobody awaits; what it throws is logged, never handed to the event loop.
QCoro::Task<void> detached(QCoro::Task<void> task, const char *what) {
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning() << what << "failed:" << e.what();
    } catch (...) {
        qWarning() << what << "failed";
    }
}

// Newest-first results turned oldest first, without ids in `seen` (which grows).
QList<ChatMessage> oldestFirst(const QList<ChatMessage> &newestFirst, QSet<QString> &seen) {
    QList<ChatMessage> out;
    out.reserve(newestFirst.size());
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it) {
        if (seen.contains(it->id)) continue;
        seen.insert(it->id);
        out.append(*it);
    }
    return out;
}

// A page keeps its newest kChatPage messages, however many came; the rest stay
// on the server, so the page says older ones exist and paging back from the
// oldest kept one reaches them.
MessagePage chatPage(const QByteArray &answer) {
    // One more than a page is read, to learn that more came.
    MessagePage page = answers::oneKeeping<MessagePage>(answer, answers::kChatPage + 1);
    if (page.results.size() > answers::kChatPage) {
        page.results.resize(answers::kChatPage);
        page.hasMore = true;
    }
    return page;
}

} // namespace

ChatController::ChatController(Container &container, QString scope, QObject *parent)
    : QObject(parent), container_(container), scope_(std::move(scope)) {
    // The company room's topic is kept by the session.
    if (scope_ != kOrgScope) topic_ = container_.liveTopicProvider(topics::project(scope_));
    connect(&container_.liveEventsProvider(), &LiveEvents::event, this, [this](const LiveEvent &event) {
        try {
            onLive(event);
        } catch (const std::exception &e) {
            qWarning() << "chat: a live event failed:" << e.what();
        }
    });
    // A new server, or (for the company room) another company: what is held
    // belongs to the old one.
    connect(&container_, &Container::chainChanged, this, &ChatController::startOver);
    if (scope_ == kOrgScope) {
        auto &registry = ReaderRegistry::of(container_);
        auto follow = [this, &registry] {
            if (ObservableBase *org = registry.orgId())
                connect(org, &ObservableBase::changed, this, &ChatController::startOver, Qt::UniqueConnection);
        };
        follow();
        connect(&registry, &ReaderRegistry::orgIdSourceChanged, this, [this, follow] {
            follow();
            startOver();
        });
    }
    startLoad();
}

void ChatController::startOver() {
    ++roomGen_;
    ++loadGen_; // pages still on their way are for the old room
    loadRunning_ = false;
    olderRunning_ = false;
    addedDuringLoad_.clear();
    changedDuringLoad_.clear();
    publish(ChatState{});
    startLoad();
}

ChatController::~ChatController() = default;

QString ChatController::roomPath(const char *tail) const {
    if (scope_ == kOrgScope) return serverPath("/orgs/", ReaderRegistry::of(container_).currentOrgId(), "/chat", tail);
    return serverPath("/projects/", scope_, "/chat", tail);
}

void ChatController::publish(ChatState next) {
    state_ = std::move(next);
    emit changed();
}

void ChatController::startLoad() { detached(load(), "chat load"); }
void ChatController::startMarkRead() {
    if (onScreen_ == 0) {
        owesReadMark_ = true;
        return;
    }
    owesReadMark_ = false;
    detached(markRead(), "chat read mark");
}

std::shared_ptr<void> ChatController::onScreen() {
    if (++onScreen_ == 1 && owesReadMark_) startMarkRead();
    return std::shared_ptr<void>(nullptr, [self = QPointer<ChatController>(this)](void *) {
        if (self) --self->onScreen_;
    });
}

QCoro::Task<void> ChatController::load() {
    QPointer<ChatController> self(this);
    const quint64 generation = ++loadGen_;
    if (!loadRunning_) {
        addedDuringLoad_.clear();
        changedDuringLoad_.clear();
    }
    loadRunning_ = true;
    olderRunning_ = false; // an older page still on its way is dropped when it comes
    // The company room waits while no company is chosen.
    if (scope_ == kOrgScope && ReaderRegistry::of(container_).currentOrgId().isEmpty()) {
        loadRunning_ = false;
        co_return;
    }
    const QString path = roomPath("/messages/");
    Api &api = container_.apiProvider();

    std::optional<MessagePage> page;
    std::optional<ApiError> refused;
    std::exception_ptr failure;
    try {
        auto request = api.getRaw(path);
        QByteArray answer = co_await request;
        auto reading = answers::readAnswer(std::move(answer), &chatPage);
        page = co_await std::move(reading);
    } catch (const ApiError &e) {
        refused = e;
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer load replaces the list anyway; a dropped controller shows nothing.
    if (!self || generation != loadGen_) co_return;
    loadRunning_ = false;
    const QList<ChatMessage> added = std::exchange(addedDuringLoad_, {});
    const QHash<QString, ChatMessage> edits = std::exchange(changedDuringLoad_, {});
    if (failure) {
        // An answer that cannot be read ends the first load too, shown as an error.
        if (state_.messages.isEmpty())
            publish(ChatState{{}, false, false, QStringLiteral("Something went wrong on this screen.")});
        std::rethrow_exception(failure);
    }

    if (refused) {
        // Messages on screen stay; the error only takes the place of nothing.
        if (state_.messages.isEmpty()) publish(ChatState{{}, false, false, refused->message});
        co_return;
    }

    QSet<QString> seen;
    QList<ChatMessage> messages = oldestFirst(page->results, seen);
    // What came live while the page was on its way stays, at the newest end.
    for (const ChatMessage &m : added) {
        if (seen.contains(m.id)) continue;
        seen.insert(m.id);
        messages.append(m);
    }
    for (ChatMessage &m : messages)
        if (auto it = edits.constFind(m.id); it != edits.constEnd()) m = *it;
    publish(ChatState{std::move(messages), false, page->hasMore, std::nullopt});
    startMarkRead();
}

QCoro::Task<void> ChatController::older() {
    if (olderRunning_ || state_.messages.isEmpty() || !state_.hasMore) co_return;
    QPointer<ChatController> self(this);
    const quint64 generation = loadGen_;
    const quint64 ticket = ++olderTicket_;
    olderRunning_ = true;
    const QString path = roomPath("/messages/");
    const QVariantMap query{{QStringLiteral("before"), state_.messages.first().id}};
    Api &api = container_.apiProvider();

    MessagePage page;
    try {
        auto request = api.getRaw(path, query);
        QByteArray answer = co_await request;
        auto reading = answers::readAnswer(std::move(answer), &chatPage);
        page = co_await std::move(reading);
    } catch (...) {
        if (self && ticket == olderTicket_) olderRunning_ = false;
        throw;
    }
    if (!self) co_return;
    if (ticket == olderTicket_) olderRunning_ = false;
    if (generation != loadGen_) co_return; // a load since replaced the list this page goes before

    QSet<QString> seen;
    for (const ChatMessage &m : state_.messages) seen.insert(m.id);
    QList<ChatMessage> messages = oldestFirst(page.results, seen);
    messages.append(state_.messages);
    publish(ChatState{std::move(messages), false, page.hasMore, std::nullopt});
}

QString ChatController::newSendKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QCoro::Task<void> ChatController::send(QString text, std::optional<UploadFile> file, QString idempotencyKey) {
    QPointer<ChatController> self(this);
    // The room it goes to: the answer is shown only while that room is still
    // the one held (no new company, no new server since).
    const QString room = roomPath("");
    const quint64 roomGen = roomGen_;
    const QString path = roomPath("/messages/");
    if (idempotencyKey.isEmpty()) idempotencyKey = newSendKey();
    const Api::Headers headers{{QByteArrayLiteral("Idempotency-Key"), idempotencyKey.toUtf8()}};
    Api &api = container_.apiProvider();
    QJsonValue answer;
    if (file) {
        QVariantMap fields;
        if (!text.isEmpty()) fields.insert(QStringLiteral("body"), text);
        auto request = api.upload(path, *file, QStringLiteral("file"), fields, headers);
        answer = co_await request;
    } else {
        const QJsonObject body{{QStringLiteral("body"), text}};
        auto request = api.post(path, body, headers);
        answer = co_await request;
    }
    const ChatMessage message = answers::one<ChatMessage>(answer);
    if (!self) co_return;
    if (roomGen == roomGen_ && room == roomPath("")) add(message);
    container_.doing().changed({keys::chat()});
}

QCoro::Task<void> ChatController::markRead() {
    QPointer<ChatController> self(this);
    const QString path = roomPath("/read/");
    Api &api = container_.apiProvider();
    try {
        auto request = api.post(path);
        co_await request;
    } catch (const ApiError &) {
        co_return;
    }
    if (!self) co_return;
    container_.doing().changed({keys::chat()});
}

void ChatController::add(const ChatMessage &message) {
    for (const ChatMessage &m : state_.messages)
        if (m.id == message.id) return;
    if (loadRunning_) addedDuringLoad_.append(message);
    // Before the first page is in, the message waits for it: the room still
    // shows that it loads, not a list of this message alone.
    if (state_.loading) return;
    ChatState next{state_.messages, false, state_.hasMore, std::nullopt};
    next.messages.append(message);
    publish(std::move(next));
}

bool ChatController::belongsHere(const LiveEvent &event) const {
    const std::optional<QString> project = event.id(QStringLiteral("project_id"));
    if (scope_ != kOrgScope) return project && *project == scope_;
    if (project) return false;
    const std::optional<QString> org = event.id(QStringLiteral("org_id"));
    return org && *org == ReaderRegistry::of(container_).currentOrgId();
}

void ChatController::onLive(const LiveEvent &event) {
    if (event.type == QLatin1String("resync")) {
        startLoad();
        return;
    }
    const bool isNew = event.type == QLatin1String("chat.message");
    if (!isNew && event.type != QLatin1String("chat.changed")) return;
    if (!belongsHere(event)) return;
    const QJsonValue raw = event.data.value(QLatin1String("message"));
    if (!raw.isObject()) return;
    ChatMessage message;
    try {
        message = ChatMessage::fromJson(raw.toObject());
    } catch (...) {
        return; // a message we cannot read leaves the room as it is
    }

    if (isNew) {
        add(message);
        // Also for our own message coming back; the first page marks the room
        // read itself once it is in.
        if (!state_.loading) startMarkRead();
        return;
    }
    if (loadRunning_) changedDuringLoad_.insert(message.id, message);
    if (state_.loading) return;
    ChatState next{state_.messages, false, state_.hasMore, std::nullopt};
    for (ChatMessage &m : next.messages)
        if (m.id == message.id) m = message;
    publish(std::move(next));
}

std::shared_ptr<ChatController> chatProvider(Container &container, const QString &scope) {
    return container.part<DataParts>().chats.obtain(scope, [&] { return new ChatController(container, scope); });
}

bool chatControllerAlive(Container &container, const QString &scope) {
    return container.part<DataParts>().chats.isAlive(scope);
}
