/*
 * Republishes the state of whichever controller is being followed. follow() swaps a single signal
 * connection and passes the controller's present state through take(), which stores it, updates
 * the four derived observables and then emits the signals.
 */
#include "session_values.h"

#include "core/session.h"

bool SameUser::operator()(const std::optional<Me> &a, const std::optional<Me> &b) const {
    if (a.has_value() != b.has_value()) return false;
    // Past this line both sides hold a user, so the dereferences below are valid.
    if (!a) return true;
    return a->id == b->id && a->email == b->email && a->firstName == b->firstName && a->lastName == b->lastName &&
           a->fullName == b->fullName && a->phone == b->phone && a->jobTitle == b->jobTitle;
}

SessionProvider::SessionProvider(QObject *parent) : QObject(parent) {}

void SessionProvider::follow(SessionController *controller) {
    if (connection_) disconnect(connection_);
    // A new controller starts over, even one that settled at once (no tokens):
    // watchers see it pass through "starting".
    if (controller && controller != controller_) take(SessionState::starting());
    controller_ = controller;
    if (controller) {
        connection_ = connect(controller, &SessionController::stateChanged, this,
                              [this](const SessionState &state) { take(state); });
        take(controller->state());
    } else {
        take(SessionState::starting());
    }
}

void SessionProvider::take(const SessionState &state) {
    const SessionStatus before = state_.status;
    // Stored before anything notifies, so a watcher that calls state() or status() from its
    // callback already reads the new state. The old status was saved above for the comparison at
    // the end.
    state_ = state;
    orgId_.set(state_.orgId());
    isOwner_.set(state_.isOwner());
    me_.set(state_.me);
    myId_.set(state_.myId());
    emit stateChanged(state_);
    if (state_.status != before) emit statusChanged(state_.status);
}
SessionController *SessionProvider::controller() const { return controller_; }
