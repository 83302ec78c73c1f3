#pragma once
// The session's values as watchers see them, kept for the whole run: they
// follow whichever SessionController is current (a new server address makes a
// new one), so a screen connects once, and each tells its watchers only when
// its own value differs from before.
#include "core/observable.h"
#include "core/session_state.h"

#include <QObject>
#include <QPointer>
#include <optional>

class SessionController;

// Records define no equality; the user "changed" when anything shown of them did.
struct SameUser {
    bool operator()(const std::optional<Me> &a, const std::optional<Me> &b) const;
};

// sessionProvider: the current controller and its state, and the four values
// derived from it.
class SessionProvider : public QObject {
    Q_OBJECT
public:
    explicit SessionProvider(QObject *parent = nullptr);

    // Follows `controller` from now on (null while there is none); its state is
    // taken over at once and every value that differs notifies.
    void follow(SessionController *controller);

    SessionController *controller() const;
    const SessionState &state() const { return state_; }
    SessionStatus status() const { return state_.status; }

    Observable<QString> &orgId() { return orgId_; }
    Observable<bool> &isOwner() { return isOwner_; }
    Observable<std::optional<Me>, SameUser> &me() { return me_; }
    Observable<QString> &myId() { return myId_; }

signals:
    // Every new state of the current controller, and a change of controller.
    void stateChanged(const SessionState &state);
    // Only when the status differs from the one before.
    void statusChanged(SessionStatus status);

private:
    void take(const SessionState &state);

    QPointer<SessionController> controller_;
    QMetaObject::Connection connection_;
    SessionState state_;
    Observable<QString> orgId_;
    Observable<bool> isOwner_{false};
    Observable<std::optional<Me>, SameUser> me_;
    Observable<QString> myId_;
};
