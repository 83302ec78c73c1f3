#pragma once
// The screens that the session status shows by itself: waiting for a
// company, no answer from the server, and start-up.
#include "screens/auth/gate_services.h"

#include "ui/kit/action_button.h"
#include "ui/kit/field.h"
#include "ui/kit/pills.h"
#include "ui/kit/text.h"
#include <QPointer>
#include <QWidget>

class ActionButton;
class AuthFrame;
class ZdField;
class ZdText;
struct SessionState;

class WaitingScreen : public QWidget {
    Q_OBJECT
public:
    explicit WaitingScreen(GateServices services, QWidget *parent = nullptr);

    ZdField *codeField() const { return code_; }
    ZdField *nameField() const { return name_; }
    ActionButton *joinButton() const { return join_; }
    ActionButton *createButton() const { return create_; }
    ActionButton *checkButton() const { return check_; }
    ActionButton *signOutButton() const { return signOut_; }
    AuthFrame *frame() const { return frame_; }
    QString greeting() const;
    QString subline() const;

    // "Asked 5/3": the day and month of a request in local time.
    static QString askedOn(const QDateTime &createdAt);

private:
    void render(const SessionState &state);

    GateServices services_;
    AuthFrame *frame_;
    QPointer<ZdText> hello_, sub_;
    ZdField *code_;
    ZdField *name_;
    ActionButton *join_, *create_, *check_, *signOut_;
};

class OfflineScreen : public QWidget {
    Q_OBJECT
public:
    explicit OfflineScreen(GateServices services, QWidget *parent = nullptr);
    ActionButton *retryButton() const { return retry_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // The server may be out of reach, or answer what cannot be read.
    void showReason();
    GateServices services_;
    ActionButton *retry_;
    ZdText *title_, *text_;
};

class StartingScreen : public QWidget {
    Q_OBJECT
public:
    explicit StartingScreen(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};
