#pragma once
// /waiting: signed in but in no company yet; asks to join one or starts one.
#include "screens/auth/gate_services.h"

#include "ui/kit/action_button.h"
#include "ui/kit/field.h"
#include "ui/kit/text.h"
#include "ui/scaffold/screen.h"
#include <QPointer>

class ActionButton;
class ZdField;
class ZdText;
struct SessionState;

class WaitingScreen : public Screen {
    Q_OBJECT
public:
    explicit WaitingScreen(GateServices services, QWidget *parent = nullptr);

    ZdField *codeField() const { return code_; }
    ZdField *nameField() const { return name_; }
    ActionButton *joinButton() const { return join_; }
    ActionButton *createButton() const { return create_; }
    ActionButton *checkButton() const { return check_; }
    ActionButton *signOutButton() const { return signOut_; }
    QString greeting() const;
    QString subline() const;

    // "Asked 5/3": the day and month of a request in local time.
    static QString askedOn(const QDateTime &createdAt);

private:
    void render(const SessionState &state);

    GateServices services_;
    QPointer<ZdText> hello_, sub_;
    ZdField *code_;
    ZdField *name_;
    ActionButton *join_, *create_, *check_, *signOut_;
};
