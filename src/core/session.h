#pragma once
// Who is signed in, which companies they belong to and which one they work in.
// One controller per REST client: a new server address gives a new one, which
// starts again from the stored tokens.
#include "core/session_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class Api;
class LiveEvents;
class LiveTopicLease;
class LiveTopics;
class Realtime;
class SyncHub;
class Prefs;
struct LiveEvent;

// What the session uses beside its chain: the live event feed and the held
// topics, both the container's for the whole run.
struct SessionLinks {
    LiveEvents &events;
    LiveTopics &topics;
};

class SessionController : public QObject {
    Q_OBJECT
public:
    // Starts restoring the session from the stored tokens at once (not waited for).
    SessionController(Api &api, Realtime &realtime, SyncHub &hub, SessionLinks links, Prefs &prefs,
                      QObject *parent = nullptr);
    ~SessionController() override;

    const SessionState &state() const { return state_; }
    SessionStatus status() const { return state_.status; }

    // Loads the user and the companies; never throws. A load that a newer load
    // or a sign-out overtook leaves the state alone.
    QCoro::Task<void> reload();
    // Throws the sign-in call's ApiError; the state and tokens stay as they were then.
    QCoro::Task<void> signIn(QString email, QString password);
    // Creates an account (joining a company by code or creating one); throws its ApiError.
    QCoro::Task<void> registerAccount(QString email, QString password, QString fullName,
                                      std::optional<QString> joinCode, std::optional<QString> orgName);
    // Changes the user's password; this device stays signed in with the pair
    // the answer brings, stored before anything may renew the revoked one.
    // Throws the call's ApiError (field messages for the form).
    QCoro::Task<void> changePassword(QString oldPassword, QString newPassword);
    // Never throws; a refused logout call still signs out here.
    QCoro::Task<void> signOut();
    // Works in another of the user's companies: stores it, reloads, refreshes every reader.
    void chooseOrg(const QString &id);

    // The REST client's answer to a refused refresh token, and the live close 4403;
    // the tokens have been cleared by the caller.
    void signedOutByServer();
    // Every live event, after the refresh hub took its keys.
    void onLive(const LiveEvent &event);

signals:
    // Every new state.
    void stateChanged(const SessionState &state);
    // Only when the status differs from the one before.
    void statusChanged(SessionStatus status);

private:
    QCoro::Task<void> restore();
    // chooseOrg's load, then "all" once the new company is in place.
    QCoro::Task<void> switchOrg();
    // A "load again" trigger (a live event, a new company): one load runs, at
    // most one more waits, however many triggers come meanwhile.
    void reloadSoon();
    QCoro::Task<void> coalescedReloads();
    QCoro::Task<void> load(quint64 generation);
    QCoro::Task<void> failLoad(quint64 generation, std::optional<int> status, bool unreadable = false);
    void startDetached(QCoro::Task<void> task);
    void toSignedOut();
    void setState(SessionState next);
    bool current(quint64 generation) const { return generation == generation_; }

    QPointer<Api> api_;
    QPointer<Realtime> realtime_;
    QPointer<SyncHub> hub_;
    Prefs &prefs_;
    SessionState state_;
    // Bumped by every load, sign-out and forced sign-out: an answer that comes
    // back under an older number is dropped.
    quint64 generation_ = 0;
    bool reloadRunning_ = false;
    bool reloadQueued_ = false;
    LiveTopics &topics_;
    // The chosen company's topic, held like any other; none while there is no company.
    std::shared_ptr<LiveTopicLease> orgTopic_;
};
