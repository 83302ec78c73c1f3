/*
 * Declares the two-step reset form. codeSent_ tells which step is on show: before it turns true
 * the code, password and save accessors return null, because render() makes those controls in the
 * second step. emailField() returns a different object after the code is sent, so callers should
 * ask again rather than keep the pointer.
 */
#pragma once
// /reset: a new password with a code sent by e-mail, then signing in with it.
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
class ZdField;

class ResetPasswordScreen : public Screen {
    Q_OBJECT
public:
    explicit ResetPasswordScreen(GateServices services, QWidget *parent = nullptr);

    bool codeSent() const { return codeSent_; }
    ZdField *emailField() const { return email_; }
    ZdField *codeField() const { return code_; }
    ZdField *passwordField() const { return password_; }
    ActionButton *sendButton() const { return send_; }
    ActionButton *saveButton() const { return save_; }

private:
    void render();
    void afterCodeSent();
    QCoro::Task<void> sendCode();
    QCoro::Task<void> save();

    GateServices services_;
    bool codeSent_ = false;
    QPointer<ZdField> email_, code_, password_;
    QPointer<ActionButton> send_, save_;
    FormErrors errors_;
};
