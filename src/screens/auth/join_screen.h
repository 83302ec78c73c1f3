/*
 * Declares a screen whose form is described by two flags, codeSent_ and joinMode_, beside the
 * fields and buttons it shows at the moment. The accessors return QPointers as plain pointers, so
 * a caller gets null for a control that has not been made yet or has been destroyed, and must
 * check before using it.
 */
#pragma once
// /join: a new account in two steps, the e-mailed code first, then the
// password and the company to join (by its code) or to start (by its name).
#include "screens/auth/auth_parts.h"
#include "screens/auth/gate_services.h"

#include "ui/kit/action_button.h"
#include "ui/kit/field.h"
#include "ui/kit/pills.h"
#include "ui/kit/text.h"
#include "ui/scaffold/screen.h"
#include <QPointer>
#include <optional>

class ActionButton;
class ApiError;
class Pills;
class ZdField;

class JoinScreen : public Screen {
    Q_OBJECT
public:
    explicit JoinScreen(GateServices services, QWidget *parent = nullptr);

    bool codeSent() const { return codeSent_; }
    bool joinMode() const { return joinMode_; }
    void setJoinMode(bool join);

    ZdField *nameField() const { return name_; }
    ZdField *emailField() const { return email_; }
    ZdField *codeField() const { return code_; }
    ZdField *passwordField() const { return password_; }
    ZdField *companyField() const { return company_; }
    ActionButton *sendButton() const { return send_; }
    ActionButton *createButton() const { return create_; }
    ActionButton *resendButton() const { return resend_; }
    QWidget *infoBox() const { return info_; }
    Pills *pills() const { return pills_; }

private:
    void render();
    ZdField *makeEmail(const QString &text);
    ZdField *makeCompany(const QString &text);
    // The screen can be destroyed while a coroutine waits, so code after a co_await must check for
    // it before touching members.
    QCoro::Task<void> sendCode(bool again);
    QCoro::Task<void> create();

    GateServices services_;
    bool codeSent_ = false;
    bool joinMode_ = true;
    QPointer<ZdField> name_, email_, code_, password_, company_;
    QPointer<ActionButton> send_, create_, resend_;
    QPointer<QWidget> info_;
    QPointer<Pills> pills_;
    // Declared last, so the pointers above exist before it and outlast it.
    FormErrors errors_;
};
