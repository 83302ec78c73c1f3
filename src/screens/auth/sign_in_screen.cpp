/*
 * Builds the sign-in form and sends what is typed to the session controller. The button, or Enter
 * in the password, starts signIn(), which copies the field texts and runs signInWith() under
 * guardFields(); errors come back through showError() to the two fields. The buttons for a
 * forgotten password and a new account push their routes on the Navigation found at the moment of
 * the tap.
 */
#include "screens/auth/sign_in_screen.h"

#include "core/session.h"
#include "screens/auth/auth_parts.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/action_button.h"
#include "ui/kit/field.h"
#include "ui/kit/layout.h"
#include "ui/kit/text.h"
#include "ui/scaffold/screen_scope.h"
#include "ui/scaffold/theme_apply.h"

namespace {

// A free coroutine with parameters by value: the copies live in its own frame and do not depend on
// the screen or on the lambda that starts it.
QCoro::Task<void> signInWith(GateServices services, QString email, QString password) {
    auto task = services.controller().signIn(email, password);
    co_await std::move(task);
}

} // namespace

SignInScreen::SignInScreen(GateServices services, QWidget *parent)
    : Screen(gateParams(), parent), services_(std::move(services)) {
    // The sign-in heading is the largest text of the client: 30/36.
    auto *heading = new Col(gap::small, {brandMark(), new ZdText(QStringLiteral("Sign in"), ts({}, 36, 30, 600)),
                                         new ZdText(QStringLiteral("Use the email you joined your company with."),
                                                    styles::body(role(&ZdColors::muted)))});
    heading->setContentsMargins(0, 32, 0, 0); // the brand stands clear of the card's top

    email_ = new ZdField(QStringLiteral("Email"), {},
                         FieldOptions{.keyboard = KeyboardKind::email, .action = InputAction::next});
    password_ = new ZdField(QStringLiteral("Password"), {}, FieldOptions{.secret = true, .action = InputAction::done});
    auto *fields = new Col(gap::block, {email_, password_});

    signIn_ = new ActionButton(
        QStringLiteral("Sign in"), [this] { return signIn(); }, Btn::primary);
    forgot_ = new ZdButton(
        QStringLiteral("I forgot my password"),
        [this] {
            // Without a Navigation around the screen the tap does nothing.
            if (Navigation *nav = Navigation::of(this)) nav->push(QStringLiteral("/reset"));
        },
        Btn::text);
    forgot_->setFixedButtonHeight(44);
    auto *buttons = new Col(gap::item, {signIn_, forgot_});
    // Enter in the password signs in, as the button would (once, while it isn't busy).
    connect(password_, &ZdField::submitted, signIn_, &QAbstractButton::click);

    create_ = new ZdButton(
        QStringLiteral("Create an account"),
        [this] {
            if (Navigation *nav = Navigation::of(this)) nav->push(QStringLiteral("/join"));
        },
        Btn::outline);
    // "New here?" takes the font's own line height.
    auto *account = new Col(gap::row, {new ZdText(QStringLiteral("New here?"), ts({}, std::nullopt, 16, 600)),
                                       new ZdText(QStringLiteral("Create your account, then ask to join your company "
                                                                 "with the code your CEO gives you."),
                                                  styles::body(role(&ZdColors::muted))),
                                       create_});

    setChildren({heading, fields, buttons, new Divider, account, new ServerLine(services_)});
}

// Writes both fields on each call: without an error they get nullopt, so a message from an earlier
// attempt is replaced.
void SignInScreen::showError(const std::optional<ApiError> &error) {
    email_->setError(error ? error->field(QStringLiteral("email")) : std::nullopt);
    password_->setError(error ? error->field(QStringLiteral("password")) : std::nullopt);
}

QCoro::Task<void> SignInScreen::signIn() {
    // The error callback may run after the screen is closed, so it holds this weak pointer and
    // checks it.
    QPointer<SignInScreen> self(this);
    const QString email = email_->text();
    const QString password = password_->text(); // as typed: a password may begin or end with a blank
    // Copied so that the request lambda carries what it needs and does not touch the screen.
    const GateServices services = services_;
    auto guarded = guardFields(
        QPointer<QObject>(self.data()),
        [self](const std::optional<ApiError> &e) {
            if (self) self->showError(e);
        },
        {QStringLiteral("email"), QStringLiteral("password")},
        [services, email, password] { return signInWith(services, email, password); });
    co_await std::move(guarded);
}
