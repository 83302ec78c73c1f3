/*
 * Declares the sign-in form, whose controls are made once in the constructor, so the accessors
 * return the same objects throughout. signIn() sends the texts and showError() brings the outcome
 * back to the fields.
 */
#pragma once
// /signin: e-mail and password, the way to a new password and to a new account.
#include "screens/auth/gate_services.h"

#include "ui/kit/action_button.h"
#include "ui/kit/field.h"
#include "ui/scaffold/screen.h"
#include <QPointer>
#include <optional>

class ActionButton;
class ZdButton;
class ZdField;
class ApiError;

class SignInScreen : public Screen {
    Q_OBJECT
public:
    explicit SignInScreen(GateServices services, QWidget *parent = nullptr);

    ZdField *emailField() const { return email_; }
    ZdField *passwordField() const { return password_; }
    ActionButton *signInButton() const { return signIn_; }
    ZdButton *forgotButton() const { return forgot_; }
    ZdButton *createButton() const { return create_; }

private:
    QCoro::Task<void> signIn();
    void showError(const std::optional<ApiError> &error);

    GateServices services_;
    // Plain pointers will do here, since no control is replaced after construction.
    ZdField *email_;
    ZdField *password_;
    ActionButton *signIn_;
    ZdButton *forgot_;
    ZdButton *create_;
};
