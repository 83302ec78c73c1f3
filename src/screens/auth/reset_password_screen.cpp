/*
 * Runs the password reset in two steps on one screen. sendCode() asks for a code and, when that
 * succeeds, sets codeSent_ and has afterCodeSent() rebuild the form with code and password fields;
 * save() then sends the entries through resetAndSignIn(). Both requests go through
 * errors_.guard(), and errors_ is given the fields that the current step shows.
 */
#include "screens/auth/reset_password_screen.h"

#include "core/api.h"
#include "core/session.h"
#include "screens/auth/auth_actions.h"
#include "screens/auth/auth_parts.h"
#include "ui/kit/action_button.h"
#include "ui/kit/field.h"
#include "ui/kit/layout.h"

#include <QJsonObject>
#include <QRegularExpression>

ResetPasswordScreen::ResetPasswordScreen(GateServices services, QWidget *parent)
    : Screen(gateParams(QStringLiteral("New password")), parent), services_(std::move(services)), errors_([this] {
          // Built on each call, so once the code is sent the two new fields take part as well;
          // before that code_ and password_ are still null.
          QList<QPair<QString, ZdField *>> fields{{QStringLiteral("email"), email_}};
          if (codeSent_)
              fields << qMakePair(QStringLiteral("code"), code_.data())
                     << qMakePair(QStringLiteral("new_password"), password_.data());
          return fields;
      }) {
    email_ = new ZdField(QStringLiteral("Email"), {}, FieldOptions{.keyboard = KeyboardKind::email});
    render();
}

void ResetPasswordScreen::render() {
    if (!codeSent_) {
        send_ = new ActionButton(QStringLiteral("Send me a code"), [this] { return sendCode(); });
        setChildren({gateGroup(gap::block, {email_, send_})});
    } else {
        code_ = new ZdField(QStringLiteral("Code from the email"), {}, FieldOptions{.keyboard = KeyboardKind::number});
        password_ = new ZdField(QStringLiteral("New password"), {},
                                FieldOptions{.hint = QStringLiteral("At least 8 characters"), .secret = true});
        save_ = new ActionButton(QStringLiteral("Save the new password"), [this] { return save(); });
        setChildren({email_, gateGroup(gap::block, {code_, password_, save_})});
    }
    // The fields were just replaced, so errors_ has to show its messages on the new ones.
    errors_.show();
}

QCoro::Task<void> ResetPasswordScreen::sendCode() {
    QPointer<ResetPasswordScreen> self(this);
    const GateServices services = services_;
    const QString email = email_->text().trimmed();
    auto task = errors_.guard(this, [services, email] { return sendResetCode(services, email); });
    const bool sent = co_await std::move(task);
    // The screen may have closed during the wait, and a second answer must not rebuild the form
    // over a code being typed.
    if (!self || !sent || self->codeSent_) co_return;
    self->codeSent_ = true;
    // The e-mail field gains its help text; its text stays.
    self->afterCodeSent();
}

QCoro::Task<void> ResetPasswordScreen::save() {
    const GateServices services = services_;
    const QString email = email_->text();
    // Blanks inside a pasted code are dropped: "123 456" becomes 123456.
    const QString code = code_->text().remove(QRegularExpression(QStringLiteral("\\s")));
    const QString password = password_->text();
    auto task = errors_.guard(this, [=] { return resetAndSignIn(services, email, code, password); });
    // Nothing of the screen is used after the wait, so no check for it is needed.
    co_await std::move(task);
}

void ResetPasswordScreen::afterCodeSent() {
    // The e-mail field gains its help text; its text stays.
    FieldOptions o{.help = QStringLiteral("If this email has an account, a 6-digit code is on its way."),
                   .keyboard = KeyboardKind::email};
    // The old field's text is read before email_ is pointed at the new one.
    email_ = new ZdField(QStringLiteral("Email"), email_->text(), o);
    render();
}
