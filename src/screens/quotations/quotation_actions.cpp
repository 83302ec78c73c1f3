// The writes of the quotation screens: the moves, changing it, a new PDF and
// deleting it, and the owner's new quotation from the list. Each takes a QPointer to the screen first and goes on after a
// prompt, a file dialog or a request only while the screen is still there.
#include "screens/quotations/quotation_screen.h"
#include "screens/quotations/quotations_screen.h"

#include "core/container.h"
#include "core/create_key.h"
#include "core/stored_files.h"
#include "data/quotation_writes.h"
#include "data/read_again.h"
#include "screens/quotations/quotation_rules.h"
#include "ui/kit/attempt.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router_table.h"

namespace {

// Keeps the new quotation's id for the screen that opens it.
QCoro::Task<void> postQuotation(Doing ref, QString orgId, QJsonObject body, std::shared_ptr<QString> made,
                                Api::Headers headers) {
    // The id leaves through the shared string because the task itself returns nothing. If the
    // await throws, the string stays empty and add() has nothing to open.
    auto post = quotation_writes::create(ref, orgId, body, headers);
    const QuotationDetail created = co_await std::move(post);
    *made = created.id;
}

// A missing day goes out as an explicit JSON null, so clearing the date in a form reaches the
// server as a change and not as an empty string. A null variant and a day whose text is empty both
// end up there.
QJsonValue dayValue(const QVariant &day) {
    const QString text = day.isNull() ? QString() : day.toString();
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

// Members are read only before the await, while the request is built, so nothing here touches the
// screen once the request is under way. The foot bar's action buttons come through here by way of
// postMove, and carry the settle check themselves.
QCoro::Task<void> QuotationScreen::post(QString action, QJsonObject body) {
    auto t = quotation_writes::move(c_.doing(), id_, action, body);
    co_await std::move(t);
}

QCoro::Task<void> QuotationScreen::act(QString action, QJsonObject body, std::optional<QString> done) {
    Doing ref = c_.doing();
    const QString id = id_;
    // The callback holds copies of the id, action and body, so running it again builds the same
    // request without reading the screen. settleOf gives attempt a way to find out whether the
    // move went through when its answer was lost.
    auto run = attempt(
        this, [ref, id, action, body] { return quotation_writes::move(ref, id, action, body); }, done,
        settleOf(action));
    co_await std::move(run);
}

// The returned function keeps its own reader handle and action and does not capture the screen, so
// it does not depend on the screen still being open. For "send" it asks whether the quotation,
// read again, now has the status "sent".
Settle QuotationScreen::settleOf(const QString &action) const {
    const ReaderHandle<QuotationDetail> quotation = quotation_;
    return [quotation, action] {
        return readAgainShows<QuotationDetail>(
            quotation, [action](const QuotationDetail &q) { return quotationShowsDone(action, q); });
    };
}

QCoro::Task<void> QuotationScreen::edit() {
    // Before the quotation is loaded there is nothing to fill the form with, so no form opens.
    if (!quotation_->value()) co_return;
    const QuotationDetail q = *quotation_->value();
    QList<Ask> asks{
        Ask{.key = "client", .label = "Client", .initial = q.client},
        Ask{.key = "title", .label = "What is it for", .initial = q.title},
        Ask{.key = "requirement_notes", .label = "What the client wants", .initial = q.requirementNotes, .lines = 4},
        Ask{.key = "prepare_by",
            .label = "Prepare by",
            .kind = AskKind::day,
            .initial = q.prepareBy ? QVariant(*q.prepareBy) : QVariant(),
            .hint = QStringLiteral("No date")},
    };
    Doing ref = c_.doing();
    const QString id = id_;
    // The keys must match those of the asks above: an unknown key reads as an invalid variant and
    // would go out as an empty text, or as null for the day. All four fields are sent, even when
    // only one was changed.
    auto submit = [ref, id](QVariantMap v) {
        const QJsonObject body{{"client", v.value("client").toString().trimmed()},
                               {"title", v.value("title").toString().trimmed()},
                               {"requirement_notes", v.value("requirement_notes").toString().trimmed()},
                               {"prepare_by", dayValue(v.value("prepare_by"))}};
        return quotation_writes::change(ref, id, body);
    };
    auto form = askForm(this, QStringLiteral("Save"), asks, submit, QStringLiteral("Change the quotation"));
    co_await std::move(form);
}

QCoro::Task<void> QuotationScreen::upload() {
    QPointer<QuotationScreen> self(this);
    auto pick = pickFile(c_, {QStringLiteral("pdf")});
    const std::optional<UploadFile> file = co_await std::move(pick);
    // Without a chosen file, or with the screen closed during the dialog, it stops before any
    // member is read.
    if (!file || !self) co_return;
    Doing ref = c_.doing();
    const UploadFile chosen = *file;
    const QString id = id_;
    // The headers are taken once, outside the callback, so each run of it sends the same ones.
    const Api::Headers headers = fileKey_.headersFor(chosen.path);
    auto run = attempt(
        this, [ref, id, chosen, headers] { return quotation_writes::addFile(ref, id, chosen, headers); },
        QStringLiteral("PDF added"));
    const bool sent = co_await std::move(run);
    // The key is renewed only after a successful send. After a failure it stays for the next try,
    // and the screen is checked again because it may have closed during the request.
    if (sent && self) self->fileKey_.renew();
}

QCoro::Task<void> QuotationScreen::remove() {
    QPointer<QuotationScreen> self(this);
    auto ask = confirm(this, QStringLiteral("Delete"), QStringLiteral("Delete this quotation?"),
                       ConfirmOptions{.about = QStringLiteral("This cannot be undone."), .danger = true});
    const bool yes = co_await std::move(ask);
    if (!yes || !self) co_return;
    Doing ref = c_.doing();
    const QString id = id_;
    auto run = attempt(this, [ref, id] { return quotation_writes::remove(ref, id); });
    const bool ok = co_await std::move(run);
    // Only a successful delete closes the screen; after a failure the quotation stays in view.
    if (ok && self) leave(self);
}

QCoro::Task<void> QuotationScreen::askRework() {
    QList<Ask> asks{
        Ask{.key = "note", .label = "What should change", .lines = 3},
        Ask{.key = "prepare_by", .label = "New quotation by", .kind = AskKind::day, .hint = QStringLiteral("No date")},
    };
    Doing ref = c_.doing();
    const QString id = id_;
    // The form sends the move itself, so the note and the new day travel in the same request as
    // the change of status.
    auto submit = [ref, id](QVariantMap v) {
        const QJsonObject body{{"note", v.value("note").toString().trimmed()},
                               {"prepare_by", dayValue(v.value("prepare_by"))}};
        return quotation_writes::move(ref, id, QStringLiteral("rework"), body);
    };
    auto form = askForm(this, QStringLiteral("Save"), asks, submit, QStringLiteral("Client wants changes"));
    co_await std::move(form);
}

QCoro::Task<void> QuotationScreen::askReject() {
    QPointer<QuotationScreen> self(this);
    AskTextOptions options;
    // The reason is optional here, so the prompt may be confirmed with an empty text.
    options.mustFill = false;
    auto ask = askText(this, QStringLiteral("Mark as rejected"), QStringLiteral("Why (if known)"),
                       QStringLiteral("Client rejected"), options);
    const std::optional<QString> reason = co_await std::move(ask);
    // This tests the optional, not its text: an empty reason still goes on to the request, while
    // no value at all stops here.
    if (!reason || !self) co_return;
    auto run = act(QStringLiteral("reject"), QJsonObject{{"reason", *reason}}, QStringLiteral("Marked as rejected"));
    co_await std::move(run);
}

// ---- a new quotation -----------------------------------------------------

QCoro::Task<void> QuotationsScreen::add() {
    QPointer<QuotationsScreen> self(this);
    QList<Ask> asks{
        Ask{.key = "client", .label = "Client"},
        Ask{.key = "title", .label = "What is it for", .hint = QStringLiteral("For example: labelling machine")},
        Ask{.key = "requirement_notes", .label = "What the client wants", .lines = 4},
        Ask{.key = "prepare_by",
            .label = "Prepare the quotation by",
            .kind = AskKind::day,
            .hint = QStringLiteral("No date")},
    };
    Doing ref = c_.doing();
    // The company is fixed when the form opens, so choosing another one meanwhile does not change
    // where the quotation is created.
    const QString orgId = c_.orgIdProvider().value();
    // Shared between this coroutine and the submit callback, so that the id can be read here after
    // the form has closed.
    auto made = std::make_shared<QString>();
    // One quotation per opened form, however often a lost answer is sent again.
    const CreateKey key;
    auto submit = [ref, orgId, made, key](QVariantMap v) {
        const QVariant day = v.value("prepare_by");
        // Same rule as dayValue: no day becomes JSON null.
        const QString dayText = day.isNull() ? QString() : day.toString();
        const QJsonObject body{{"client", v.value("client").toString().trimmed()},
                               {"title", v.value("title").toString().trimmed()},
                               {"requirement_notes", v.value("requirement_notes").toString().trimmed()},
                               {"prepare_by", dayText.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(dayText)}};
        return postQuotation(ref, orgId, body, made, key.headers());
    };
    auto form =
        askForm(this, QStringLiteral("Add the quotation"), asks, submit, QStringLiteral("New quotation"),
                QStringLiteral("Add the client and what they ask for. The PDF can be uploaded when it is ready."));
    const bool ok = co_await std::move(form);
    // An empty id means there is no record to open, even if the form reported success.
    if (!ok || !self || made->isEmpty()) co_return;
    // With room for a pane the quotation opens beside the list; otherwise it is pushed as a route
    // of its own. The view is switched before choose(), so the list already stands on the open
    // quotations when the new one is picked.
    if (self->full() && self->form() != Form::phone) {
        // A new quotation is open: the Open view shows it in the pane.
        if (self->quotationFilter_ != QLatin1String("open")) self->setFilter(QStringLiteral("open"));
        self->choose(*made);
    } else if (auto *nav = Navigation::of(self)) {
        nav->push(routes::pathWith(QStringLiteral("/quotation/"), *made));
    }
}
