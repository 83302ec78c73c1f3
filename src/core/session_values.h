#pragma once
// The session's values as watchers see them, kept for the whole run: they
// follow whichever SessionController is current (a new server address makes a
// new one), so a screen connects once, and each tells its watchers only when
// its own value differs from before.
#include "core/session_state.h"

#include <QObject>
#include <QPointer>
#include <optional>

class SessionController;

// A text that notifies only on change (the chosen company's id, the user's id).
class TextValue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const QString &value() const { return value_; }
    void set(const QString &value);
signals:
    void changed(const QString &value);

private:
    QString value_;
};

// A flag that notifies only on change (whether the user owns the company).
class FlagValue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool value() const { return value_; }
    void set(bool value);
signals:
    void changed(bool value);

private:
    bool value_ = false;
};

// The signed-in user; notifies when the user or any of their details differ.
class MeValue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<Me> &value() const { return value_; }
    void set(const std::optional<Me> &value);
signals:
    void changed();

private:
    std::optional<Me> value_;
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

    TextValue &orgId() { return orgId_; }
    FlagValue &isOwner() { return isOwner_; }
    MeValue &me() { return me_; }
    TextValue &myId() { return myId_; }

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
    TextValue orgId_;
    FlagValue isOwner_;
    MeValue me_;
    TextValue myId_;
};
