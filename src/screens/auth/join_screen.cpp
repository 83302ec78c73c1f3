/*
 * Runs sign-up as two steps on one screen: name and e-mail first, then code, password and company
 * once a code was sent. codeSent_ and joinMode_ steer the layout, the field keys and, for the
 * company, what is submitted. sendCode() opens the second step and create() submits it. Both run
 * through errors_, whose kept refusal is put under the fields again after each render().
 */
#include "screens/auth/join_screen.h"

#include "core/api.h"
#include "core/session.h"
#include "screens/auth/auth_actions.h"
#include "screens/auth/auth_parts.h"
#include "ui/kit/action_button.h"
#include "ui/kit/field.h"
#include "ui/kit/layout.h"
#include "ui/kit/notes.h"
#include "ui/kit/pills.h"
#include "ui/kit/toast.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Codes are often pasted with gaps or a line end: "123 456" becomes "123456".
QString withoutSpaces(QString code) { return code.remove(QRegularExpression(QStringLiteral("\\s"))); }

} // namespace

// The field list is a function because email_ and company_ are replaced later; it reads the
// members when asked. It is first called by render(), after the fields below exist.
JoinScreen::JoinScreen(GateServices services, QWidget *parent)
    : Screen(gateParams(QStringLiteral("Create an account")), parent), services_(std::move(services)), errors_([this] {
          QList<QPair<QString, ZdField *>> fields{{QStringLiteral("first_name"), name_},
                                                  {QStringLiteral("email"), email_}};
          // In the first step these keys are left out, so a refusal about "password" alone finds
          // no field and is thrown on to the button instead of being lost.
          if (codeSent_)
              fields << qMakePair(QStringLiteral("code"), code_.data())
                     << qMakePair(QStringLiteral("password"), password_.data())
                     << qMakePair(joinMode_ ? QStringLiteral("join_code") : QStringLiteral("org_name"),
                                  company_.data());
          return fields;
      }) {
    name_ = new ZdField(QStringLiteral("Your name"), {}, FieldOptions{.action = InputAction::next});
    email_ = makeEmail({});
    code_ = new ZdField(QStringLiteral("Code from the email"), {}, FieldOptions{.keyboard = KeyboardKind::number});
    password_ = new ZdField(QStringLiteral("Choose a password"), {},
                            FieldOptions{.hint = QStringLiteral("At least 8 characters"), .secret = true});
    company_ = makeCompany({});
    render();
}

ZdField *JoinScreen::makeEmail(const QString &text) {
    FieldOptions o{.keyboard = KeyboardKind::email};
    // The help text is given when the field is built, so showing it means making a new field with
    // the old text.
    if (codeSent_) o.help = QStringLiteral("We sent a 6-digit code to this email. It works for 10 minutes.");
    return new ZdField(QStringLiteral("Email"), text, o);
}

ZdField *JoinScreen::makeCompany(const QString &text) {
    FieldOptions o;
    o.help = joinMode_ ? QStringLiteral("Ask your CEO for it.") : QStringLiteral("You become the CEO of this company.");
    return new ZdField(joinMode_ ? QStringLiteral("Company code") : QStringLiteral("Company name"), text, o);
}

void JoinScreen::setJoinMode(bool join) {
    // Choosing the mode already set changes nothing and keeps the present field.
    if (join == joinMode_) return;
    joinMode_ = join;
    // One text serves both: only the label, help and error key change.
    const QString text = company_ ? company_->text() : QString();
    company_ = makeCompany(text);
    render();
}

void JoinScreen::render() {
    if (!codeSent_) {
        // Buttons are made on first need and kept, so later renders reuse them.
        if (!send_) send_ = new ActionButton(QStringLiteral("Send me a code"), [this] { return sendCode(false); });
        setChildren({gateGroup(gap::block, {name_, email_, send_})});
    } else {
        if (!create_) create_ = new ActionButton(QString(), [this] { return create(); });
        // One button serves both modes, so its label is set on every render.
        create_->setLabel(joinMode_ ? QStringLiteral("Ask to join") : QStringLiteral("Create my company"));
        if (!resend_) {
            resend_ = new ActionButton(
                QStringLiteral("Send the code again"), [this] { return sendCode(true); }, Btn::text);
            resend_->setFixedButtonHeight(44);
        }
        // Built anew each time with the current mode selected; a choice comes back through
        // setJoinMode(), which renders again.
        pills_ = new Pills(QStringLiteral("Your company"),
                           {{QStringLiteral("join"), QStringLiteral("Join my company")},
                            {QStringLiteral("create"), QStringLiteral("Start a new company")}},
                           {joinMode_ ? QStringLiteral("join") : QStringLiteral("create")},
                           [self = QPointer<JoinScreen>(this)](const QString &v) {
                               if (self) self->setJoinMode(v == QLatin1String("join"));
                           });
        info_ = joinMode_ ? new InfoBox(QStringLiteral("schedule"), QStringLiteral("The CEO lets you in"), {},
                                        QStringLiteral("blue"))
                          : nullptr;
        setChildren({gateGroup(gap::block, {name_, email_}), gateGroup(gap::block, {code_, password_}), pills_,
                     company_, info_, gateGroup(gap::item, {create_, resend_})});
    }
    // Fields may be new since the refusal, so its messages are put back. After a refusal of
    // "org_name", switching to join mode shows nothing under the company code, and switching back
    // shows the message again.
    errors_.show();
}

QCoro::Task<void> JoinScreen::sendCode(bool again) {
    QPointer<JoinScreen> self(this);
    // The services and the trimmed e-mail are copied, so the action needs nothing from the screen
    // while it runs.
    const GateServices services = services_;
    const QString email = email_->text().trimmed();
    auto task = errors_.guard(this, [services, email] { return sendRegisterCode(services, email); });
    const bool sent = co_await std::move(task);
    // self is tested before anything else, as the screen may have closed meanwhile. When sent is
    // false, the refusal already stands under a field and the step stays as it is.
    if (!self || !sent) co_return;
    if (again) {
        // Only a code that really went out is confirmed.
        const QString confirmation = QStringLiteral("A new code is on its way.");
        toast(self, confirmation);
        co_return;
    }
    // A second answer to the first request finds the step already open and must not rebuild it.
    if (!self->codeSent_) {
        // Set before makeEmail() and render(), since both read it: the first for the help text,
        // the second for the layout.
        self->codeSent_ = true;
        // The e-mail field gains its help text; its text stays.
        self->email_ = self->makeEmail(self->email_->text());
        self->render();
    }
}

QCoro::Task<void> JoinScreen::create() {
    QPointer<JoinScreen> self(this);
    const GateServices services = services_;
    // All values are read before the wait, so typing or switching mode during the request does not
    // alter what is sent.
    const QString email = email_->text();
    const QString code = withoutSpaces(code_->text());
    const QString name = name_->text();
    const QString password = password_->text();
    const QString company = company_->text();
    const bool join = joinMode_;
    auto task =
        errors_.guard(this, [=] { return verifyAndRegister(services, email, code, name, password, company, join); });
    // The result is not used: a refusal placed under a field needs nothing more, and success
    // changes nothing on this screen itself.
    co_await std::move(task);
}
