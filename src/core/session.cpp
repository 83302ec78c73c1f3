#include "session.h"

#include "api/json_reader.h"
#include "core/api.h"
#include "core/change_keys.h"
#include "core/api_error.h"
#include "core/prefs.h"
#include "core/live_topics.h"
#include "core/network_warmup.h"
#include "core/realtime.h"
#include "core/sync_hub.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtDebug>

namespace {

const QString kOrgPref = QStringLiteral("org");

// The session's answers are a bare object ("/me/") or a bare list ("/orgs/",
// "/orgs/my-join-requests/").
template <typename T> T readObjectAnswer(const QJsonValue &answer) {
    if (!answer.isObject()) throw ReadError(ReadError::Kind::Type, QString(), QStringLiteral("expected an object"));
    return T::fromJson(answer.toObject());
}

template <typename T> QList<T> readListAnswer(const QJsonValue &answer) {
    if (!answer.isArray()) throw ReadError(ReadError::Kind::Type, QString(), QStringLiteral("expected an array"));
    const QJsonArray items = answer.toArray();
    QList<T> out;
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        try {
            if (!items[i].isObject())
                throw ReadError(ReadError::Kind::Type, QString(), QStringLiteral("expected an object"));
            out.append(T::fromJson(items[i].toObject()));
        } catch (ReadError &e) {
            e.addOuterIndex(i);
            throw;
        }
    }
    return out;
}

// The answer of "/auth/login/" and "/auth/register/" carries the new pair.
std::pair<QString, QString> tokensOf(const QJsonValue &answer) {
    const QJsonValue tokens = answer.toObject().value(QStringLiteral("tokens"));
    const QJsonValue access = tokens.toObject().value(QStringLiteral("access"));
    const QJsonValue refresh = tokens.toObject().value(QStringLiteral("refresh"));
    if (!access.isString() || !refresh.isString() || access.toString().isEmpty() || refresh.toString().isEmpty())
        throw ApiError(0, ApiError::somethingWrongMessage());
    return {access.toString(), refresh.toString()};
}

} // namespace

SessionController::SessionController(Api &api, Realtime &realtime, SyncHub &hub, SessionLinks links, Prefs &prefs,
                                     QObject *parent)
    : QObject(parent), api_(&api), realtime_(&realtime), hub_(&hub), prefs_(prefs), topics_(links.topics) {
    QPointer<SessionController> self(this);
    api.onSignedOut = [self] {
        if (self) self->signedOutByServer();
    };
    connect(&links.events, &LiveEvents::event, this, [this](const LiveEvent &event) {
        try {
            onLive(event);
        } catch (const std::exception &e) {
            qWarning("session: a live event failed: %s", e.what());
        } catch (...) {}
    });
    startDetached(restore());
}

SessionController::~SessionController() {
    // Answers still on their way find the generation moved on and the object gone.
    ++generation_;
    if (api_) api_->onSignedOut = nullptr;
}

void SessionController::startDetached(QCoro::Task<void> task) {
    // Every coroutine of the controller catches its own errors; the task runs on
    // by itself once this handle is gone.
    Q_UNUSED(task);
}

QCoro::Task<void> SessionController::restore() {
    QPointer<SessionController> self(this);
    const quint64 generation = generation_;
    try {
        co_await api_->load();
    } catch (const std::exception &e) {
        qWarning("session: the stored tokens could not be read: %s", e.what());
    } catch (...) {}
    if (!self || !current(generation) || !api_) co_return;
    if (!api_->refresh()) {
        toSignedOut();
        co_return;
    }
    warmUpNetworkInBackground();
    co_await reload();
}

QCoro::Task<void> SessionController::reload() {
    const quint64 generation = ++generation_;
    co_await load(generation);
}

QCoro::Task<void> SessionController::load(quint64 generation) {
    QPointer<SessionController> self(this);
    bool failed = false, unreadable = false;
    std::optional<int> failedStatus;
    try {
        if (!api_ || !realtime_) co_return;
        // Neither answer depends on the other: both go out at once. A failed
        // "/me/" decides; the companies' answer, still on its way, is dropped.
        QCoro::Task<QJsonValue> meCall = api_->get(QStringLiteral("/me/"));
        QCoro::Task<QJsonValue> orgsCall = api_->get(QStringLiteral("/orgs/"));
        const QJsonValue meAnswer = co_await std::move(meCall);
        if (!self || !current(generation)) co_return;
        Me me = readObjectAnswer<Me>(meAnswer);

        const QJsonValue orgsAnswer = co_await std::move(orgsCall);
        if (!self || !current(generation)) co_return;
        QList<Organisation> orgs = readListAnswer<Organisation>(orgsAnswer);

        if (orgs.isEmpty()) {
            const QJsonValue requestsAnswer = co_await api_->get(QStringLiteral("/orgs/my-join-requests/"));
            if (!self || !current(generation)) co_return;
            QList<JoinRequest> requests = readListAnswer<JoinRequest>(requestsAnswer);

            orgTopic_.reset();
            realtime_->start();
            SessionState next;
            next.status = SessionStatus::noCompany;
            next.me = std::move(me);
            next.joinRequests = std::move(requests);
            setState(std::move(next));
            co_return;
        }

        const qsizetype chosen = session_rules::chooseOrgIndex(orgs, prefs_.get(kOrgPref));
        const QString topic = topics::org(orgs[chosen].id);
        // Two loads that end on the same company keep the one lease.
        if (!orgTopic_ || orgTopic_->topic() != topic) orgTopic_ = topics_.lease(topic);
        realtime_->start();

        // Compared with what the state holds now, after the answers came, as
        // the topic is: a handed-over company reads differently for both people.
        const bool readableChanged = session_rules::changesWhatIsReadable(state_.org, orgs[chosen]);
        SessionState next;
        next.status = SessionStatus::ready;
        next.me = std::move(me);
        next.org = orgs[chosen];
        next.orgs = std::move(orgs);
        setState(std::move(next));
        // After the new state, so readers that run read with the new role.
        if (readableChanged && self && hub_) hub_->changed({keys::all()});
        co_return;
    } catch (const ApiError &e) {
        failed = true;
        failedStatus = e.status;
    } catch (const ReadError &) {
        // An answer we cannot read is the server's fault: offline, not signed out.
        failed = true;
        unreadable = true;
    } catch (const std::exception &e) {
        qWarning("session: loading failed: %s", e.what());
        failed = true;
    } catch (...) {
        failed = true;
    }
    if (failed && self && current(generation)) co_await failLoad(generation, failedStatus, unreadable);
}

QCoro::Task<void> SessionController::failLoad(quint64 generation, std::optional<int> status, bool unreadable) {
    QPointer<SessionController> self(this);
    const bool refreshHeld = api_ && api_->refresh().has_value();
    switch (session_rules::classifyLoadFailure(status, refreshHeld)) {
    case session_rules::LoadOutcome::signedOut: toSignedOut(); break;
    case session_rules::LoadOutcome::clearAndSignOut: try { co_await api_->clearTokens();
        } catch (const std::exception &e) {
            qWarning("session: the stored tokens could not be removed: %s", e.what());
        } catch (...) {}
        if (!self || !current(generation)) co_return;
        toSignedOut();
        break;
    case session_rules::LoadOutcome::offline: {
        SessionState next;
        next.status = SessionStatus::offline;
        next.me = state_.me;
        next.orgs = state_.orgs;
        next.org = state_.org;
        next.unreadable = unreadable;
        setState(std::move(next));
        break;
    }
    }
}

QCoro::Task<void> SessionController::signIn(QString email, QString password) {
    QPointer<SessionController> self(this);
    if (!api_) co_return;
    warmUpNetworkInBackground();
    QJsonObject body;
    body.insert(QStringLiteral("email"), email.trimmed());
    body.insert(QStringLiteral("password"), password);
    const QJsonValue answer = co_await api_->post(QStringLiteral("/auth/login/"), body);
    if (!self || !api_) co_return;
    const auto [access, refresh] = tokensOf(answer);
    co_await api_->setTokens(access, refresh);
    if (!self) co_return;
    co_await reload();
}

QCoro::Task<void> SessionController::changePassword(QString oldPassword, QString newPassword) {
    QPointer<SessionController> self(this);
    QPointer<Api> api = api_;
    if (!api) co_return;
    // The server revokes every token of the user and closes the live channel
    // (4401) before it answers; a renewal started by that close waits for the
    // new pair instead of spending the revoked refresh token.
    Api::Hold hold = api->holdRenewals();
    QJsonObject body;
    body.insert(QStringLiteral("old_password"), oldPassword);
    body.insert(QStringLiteral("new_password"), newPassword);
    const QJsonValue answer = co_await api->post(QStringLiteral("/auth/password/change/"), body);
    if (!api) co_return;
    // Only a full pair replaces the held tokens; never store empty ones.
    const QJsonObject tokens = answer.toObject().value(QStringLiteral("tokens")).toObject();
    const QJsonValue access = tokens.value(QStringLiteral("access"));
    const QJsonValue refresh = tokens.value(QStringLiteral("refresh"));
    if (access.isString() && refresh.isString() && !access.toString().isEmpty() && !refresh.toString().isEmpty())
        co_await api->setTokens(access.toString(), refresh.toString());
}

QCoro::Task<void> SessionController::registerAccount(QString email, QString password, QString fullName,
                                                     std::optional<QString> joinCode, std::optional<QString> orgName) {
    QPointer<SessionController> self(this);
    if (!api_) co_return;
    warmUpNetworkInBackground();
    const QJsonObject body = session_rules::registrationBody(email, password, fullName, joinCode, orgName);
    const QJsonValue answer = co_await api_->post(QStringLiteral("/auth/register/"), body);
    if (!self || !api_) co_return;
    const auto [access, refresh] = tokensOf(answer);
    co_await api_->setTokens(access, refresh);
    if (!self) co_return;
    co_await reload();
}

QCoro::Task<void> SessionController::signOut() {
    QPointer<SessionController> self(this);
    // Loads already on their way must not bring the user back.
    ++generation_;
    if (!api_) co_return;
    // Signed out here and now; the server hears of it afterwards, so a slow or
    // silent server cannot hold the user in.
    const std::optional<QString> refresh = api_->refresh();
    if (realtime_) realtime_->stop();
    auto clear = api_->clearTokens(); // forgets the tokens in memory before it returns
    toSignedOut();
    try {
        co_await std::move(clear);
    } catch (const std::exception &e) {
        qWarning("session: the stored tokens could not be removed: %s", e.what());
    } catch (...) {}
    if (!self || !api_ || !refresh) co_return;
    try {
        QJsonObject body;
        body.insert(QStringLiteral("refresh"), *refresh);
        auto logout = api_->post(QStringLiteral("/auth/logout/"), body);
        co_await std::move(logout);
    } catch (...) {
        // A refused or unanswered logout changes nothing here: the user is signed out all the same.
    }
}

void SessionController::reloadSoon() {
    if (reloadRunning_) {
        reloadQueued_ = true;
        return;
    }
    startDetached(coalescedReloads());
}

QCoro::Task<void> SessionController::coalescedReloads() {
    QPointer<SessionController> self(this);
    reloadRunning_ = true;
    do {
        reloadQueued_ = false;
        co_await reload();
        if (!self) co_return;
    } while (reloadQueued_);
    reloadRunning_ = false;
}

void SessionController::chooseOrg(const QString &id) {
    prefs_.set(kOrgPref, id);
    // Not coalesced: a load on its way is for the company left, so this one overtakes it.
    startDetached(switchOrg());
}

QCoro::Task<void> SessionController::switchOrg() {
    QPointer<SessionController> self(this);
    const quint64 generation = ++generation_;
    co_await load(generation);
    // Announced once the company has changed, so no reader runs once more for
    // the company left; a load that was overtaken leaves it to the newer one.
    if (!self || !current(generation) || !hub_) co_return;
    hub_->changed({keys::all()});
}

void SessionController::signedOutByServer() { toSignedOut(); }

void SessionController::onLive(const LiveEvent &event) {
    const std::optional<QString> myId =
        state_.me && !state_.me->id.isEmpty() ? std::optional<QString>(state_.me->id) : std::nullopt;
    if (event.type == QLatin1String("membership.changed") && event.id(QStringLiteral("user_id")) == myId) reloadSoon();
    if (event.type == QLatin1String("notification.new") && state_.status == SessionStatus::noCompany) reloadSoon();
    if (event.type == QLatin1String("resync") && state_.status != SessionStatus::ready) reloadSoon();
}

void SessionController::toSignedOut() {
    ++generation_;
    // Every way out also ends the live connection and lets go of the company;
    // the topics other holders keep go out again with the next connection.
    orgTopic_.reset();
    if (realtime_) realtime_->stop();
    setState(SessionState::signedOut());
}

void SessionController::setState(SessionState next) {
    QPointer<SessionController> self(this);
    const SessionStatus before = state_.status;
    state_ = std::move(next);
    emit stateChanged(state_);
    // A watcher may have replaced the whole chain meanwhile.
    if (self && state_.status != before) emit statusChanged(state_.status);
}
