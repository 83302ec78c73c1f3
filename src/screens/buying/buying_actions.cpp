/*
 * Carries out the moves on a purchase request, from ordering and receiving to deleting and adding
 * a bill, and the sending of the ask form. The functions given a context widget first put a
 * question, form or file picker to the user, then pass the answer to a purchase_writes call.
 * Ordering and receiving write from a submit callback given to askForm; the others wait for the
 * answer and run the write through attempt. The user may leave the screen during a wait, so code
 * that uses the widget afterwards checks a QPointer first.
 */
#include "screens/buying/buying_actions.h"

#include "screens/buying/ask_to_buy_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "core/stored_files.h"
#include "data/purchase_writes.h"
#include "ui/kit/attempt.h"
#include "ui/kit/kit.h"
#include "ui/prompts/sheets.h"
#include "ui/scaffold/screen.h"

#include <QPointer>

QCoro::Task<void> orderPurchase(QWidget *context, Doing ref, PurchaseDetail request) {
    QList<Ask> asks{
        Ask{.key = "vendor", .label = "Shop or vendor", .kind = AskKind::text, .initial = request.vendor},
        Ask{.key = "order_reference",
            .label = "Order number",
            .kind = AskKind::text,
            .initial = QString(),
            .hint = QStringLiteral("Optional")},
        Ask{.key = "expected_on", .label = "Expected on", .kind = AskKind::day, .hint = QStringLiteral("No date")},
    };
    // Not a coroutine itself: the body is made at once and handed by value.
    auto submit = [ref, request](QVariantMap values) {
        // Both texts are sent even when blank: an order number of only spaces goes out as an empty
        // string, not as a missing key.
        QJsonObject body{{"vendor", values.value("vendor").toString().trimmed()},
                         {"order_reference", values.value("order_reference").toString().trimmed()}};
        const QVariant day = values.value("expected_on");
        // The key is present in either case. With no day chosen it carries an explicit JSON null,
        // otherwise the day's text.
        body.insert("expected_on", day.isNull() || day.toString().isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                            : QJsonValue(day.toString()));
        return purchase_writes::order(ref, request, body);
    };
    auto form = askForm(context, "Mark as ordered", asks, submit, "Mark as ordered");
    co_await std::move(form);
}

// The bill amount starts as the request's estimated cost, so accepting the form unchanged sends
// the estimate as the actual cost.
QCoro::Task<void> receivePurchase(QWidget *context, Doing ref, PurchaseDetail request) {
    QList<Ask> asks{Ask{.key = "actual_cost",
                        .label = "Amount on the bill",
                        .kind = AskKind::money,
                        .initial = fmt::quantity(request.estimatedCost)}};
    auto submit = [ref, request](QVariantMap values) {
        QJsonObject body;
        const QString amount = values.value("actual_cost").toString().trimmed();
        // A cleared amount leaves the key out altogether, so the body is then an empty object
        // rather than one holding an empty string.
        if (!amount.isEmpty()) body.insert("actual_cost", amount);
        return purchase_writes::receive(ref, request, body);
    };
    auto form = askForm(context, "Mark as received", asks, submit, "Mark as received");
    co_await std::move(form);
}

namespace {

using ReasonMove = QCoro::Task<void> (*)(Doing, PurchaseDetail, QString);

// Asks for a reason, then moves the request with it; nothing when the sheet is
// dismissed or the screen went meanwhile.

QCoro::Task<void> actWithReason(QWidget *context, Doing ref, PurchaseDetail request, ReasonMove move, QString title,
                                QString label, QString button, QStringList quick, QString done, Settle settle) {
    // The sheet can stay open for any length of time, and the raw context pointer would dangle if
    // its widget were destroyed meanwhile. The QPointer turns null instead.
    QPointer<QWidget> alive(context);
    AskTextOptions options;
    options.quick = quick;
    auto ask = askText(context, button, label, title, options);
    const std::optional<QString> reason = co_await std::move(ask);
    if (!reason || !alive) co_return;
    const QString why = *reason;
    // The callable owns copies of all it needs, so it relies on no reference into the sheet or the
    // caller. The move pointer decides which write runs: reject, send back or cancel.
    auto run = attempt(
        context, [ref, request, move, why] { return move(ref, request, why); }, done, std::move(settle));
    co_await std::move(run);
}

} // namespace

QCoro::Task<void> rejectPurchase(QWidget *context, Doing ref, PurchaseDetail request, Settle settle) {
    auto run =
        actWithReason(context, ref, request, &purchase_writes::reject, "Reject this request", "Why not?", "Reject",
                      {"We have it in the store", "Too costly", "Not needed now"}, "Rejected", std::move(settle));
    co_await std::move(run);
}

QCoro::Task<void> sendPurchaseBack(QWidget *context, Doing ref, PurchaseDetail request, Settle settle) {
    // The first name is used twice, in the sheet's title and in the message shown once the request
    // has gone back.
    const QString name = fmt::firstName(request.requestedBy.fullName);
    auto run =
        actWithReason(context, ref, request, &purchase_writes::sendBack, "Send back to " + name, "What should change?",
                      "Send back for changes", {"Add the shop name", "Get a second price", "Fewer pieces"},
                      "Sent back to " + name, std::move(settle));
    co_await std::move(run);
}

QCoro::Task<void> cancelPurchase(QWidget *context, Doing ref, PurchaseDetail request, Settle settle) {
    auto run = actWithReason(context, ref, request, &purchase_writes::cancel, "Cancel this request", "Why?",
                             "Cancel the request", {"Not needed any more", "Bought it another way"}, "Cancelled",
                             std::move(settle));
    co_await std::move(run);
}

QCoro::Task<void> deletePurchase(QWidget *context, Doing ref, PurchaseDetail request) {
    QPointer<QWidget> alive(context);
    auto ask = confirm(context, "Delete", "Delete this request?", ConfirmOptions{.danger = true});
    const bool yes = co_await std::move(ask);
    if (!yes || !alive) co_return;
    auto run = attempt(context, [ref, request] { return purchase_writes::remove(ref, request); });
    // The result decides whether to leave: after a failed delete the screen stays open with the
    // request still on it. The widget is checked again because this was a second wait.
    const bool ok = co_await std::move(run);
    if (ok && alive) leave(context);
}

QCoro::Task<void> addPurchaseBill(QWidget *context, Container &container, PurchaseDetail request) {
    QPointer<QWidget> alive(context);
    // The lambda captures this pointer by value, and doing() is called only when the write runs,
    // after a file was picked. The container must therefore outlive the whole action.
    Container *c = &container;
    auto pick = pickFile(container);
    const std::optional<UploadFile> file = co_await std::move(pick);
    if (!file || !alive) co_return;
    const UploadFile chosen = *file;
    auto run = attempt(
        context, [c, request, chosen] { return purchase_writes::addBill(c->doing(), request, chosen); },
        QStringLiteral("Added"));
    co_await std::move(run);
}

namespace {

// A change, sent again when it was sent back. The change is announced as soon
// as it is in: every view of it fetches again even when the resend fails.
QCoro::Task<void> changeThenResend(Doing ref, QString id, QJsonObject body, QStringList projectIds,
                                   std::optional<PurchaseDetail> resend) {
    // The order matters: if the change throws, the resend is never reached, so a request is not
    // sent again with its old content.
    auto change = purchase_writes::change(ref, id, body, projectIds);
    co_await std::move(change);
    if (!resend) co_return;
    auto again = purchase_writes::resend(ref, *resend);
    co_await std::move(again);
}

} // namespace

// The form: the checks the form makes itself, then the send; refusals of a field
// stand under it, the rest goes to the snack bar.
QCoro::Task<void> AskToBuyScreen::send() {
    // Watches for the form being destroyed during the write. After a wait, members are reached
    // only through this pointer, once it has been checked.
    QPointer<AskToBuyScreen> self(this);
    error_.reset();
    renderErrors();
    bool anyCounts = false;
    // One row that counts is enough; rows that don't count are passed over here and in the amount
    // check below.
    for (const Item &i : items_) anyCounts = anyCounts || i.counts();
    if (!anyCounts) {
        error_ =
            ApiError(400, QStringLiteral("Write what you need."), {{"lines", QStringLiteral("Write what you need.")}});
        renderErrors();
        co_return;
    }
    if (kind_ == QLatin1String("project") && !project_) {
        error_ = ApiError(400, QStringLiteral("Choose the project."),
                          {{"project_id", QStringLiteral("Choose the project.")}});
        renderErrors();
        co_return;
    }
    // Stops at the first refused amount, so one message stands under the lines at a time.
    for (const Item &i : items_)
        if (const auto refused = i.counts() && i.amount ? fmt::amountEntryError(i.amount->text()) : std::nullopt) {
            error_ = ApiError(400, *refused, {{"lines", *refused}});
            renderErrors();
            co_return;
        }
    const bool change = edit_.has_value();
    // The body is built before the first wait, so edits made while the write is under way don't
    // alter what is sent.
    const QJsonObject payload = body(change);
    Doing ref = c_.doing();
    try {
        if (change) {
            // The projects the request was in and is in now: both count it.
            QStringList projectIds;
            if (project_) projectIds << *project_;
            const auto &loaded = request_->value();
            // A request moved from project A to B gives B, A; one left in A gives just A. If the
            // project was taken off, the empty fallback differs from A's id, so A is still listed.
            if (loaded && loaded->project && loaded->project->id != project_.value_or(QString()))
                projectIds << loaded->project->id;
            std::optional<PurchaseDetail> resend;
            // Copies the loaded request, so the resend doesn't depend on the reader's value
            // staying the same during the change.
            if (loaded && loaded->allowedActions.contains(QStringLiteral("resend"))) resend = *loaded;
            auto run = changeThenResend(ref, *edit_, payload, projectIds, resend);
            co_await std::move(run);
        } else {
            auto run = purchase_writes::create(ref, c_.orgIdProvider().value(), payload, project_, key_.headers());
            co_await std::move(run);
        }
    } catch (const ApiError &e) {
        // With the form gone there is no field to show the refusal under, so the error passes on
        // to whoever awaits this send.
        if (!self) throw;
        self->error_ = e;
        self->renderErrors();
        static const QStringList shown{"project_id", "lines", "link", "vendor", "description", "needed_by"};
        bool placed = false;
        // One matching field is enough to keep the error on the form, even if the refusal also
        // names fields outside this list.
        for (const QString &key : shown) placed = placed || e.field(key).has_value();
        // What no field shows goes to the snack bar.
        if (!placed) throw;
        co_return;
    }
    if (!self) co_return;
    // Reached only after success. A failed send keeps the old key, so trying again repeats the
    // same create instead of making a second request.
    self->key_.renew();
    toast(self, "Sent to " + self->ceo_->value());
    leave(self);
}
