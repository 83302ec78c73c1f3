/*
 * Provides the tick for paying a claim and the sheet that acts on one claim. openExpense() turns
 * the choices from sheetChoices() into rows, waits for one to be picked and branches on its string
 * value. Each branch either runs an action through attempt() or first asks for more: a file, a
 * form or a reason. The values in tileIconOf(), in the red test and in the branches must match
 * those of sheetChoices().
 */
#include "screens/expenses/expense_parts.h"

#include "core/api.h"
#include "core/change_keys.h"
#include "core/container.h"
#include "core/format.h"
#include "core/stored_files.h"
#include "data/expense_writes.h"
#include "screens/expenses/expense_rules.h"
#include "ui/kit/kit.h"
#include "ui/prompts/sheets.h"

#include <QJsonObject>
#include <QPointer>

namespace expenses {

namespace {

// Any value not named above the last line gets the delete icon, so a new kind of choice needs a
// line of its own here.
QString tileIconOf(const QString &value) {
    if (value.startsWith(QLatin1String("file:"))) return QStringLiteral("receipt_long");
    if (value == QLatin1String("receipt")) return QStringLiteral("add_a_photo");
    if (value == QLatin1String("edit")) return QStringLiteral("edit");
    if (value == QLatin1String("reject")) return QStringLiteral("block");
    return QStringLiteral("delete");
}

} // namespace

PayTick::PayTick(const Expense &e, bool ticked, std::function<void()> onTap, QWidget *parent)
    : TickButton(QStringLiteral("Pay ") + e.description, ticked, std::move(onTap), parent) {
    setShapeRadius(8);
}

// The claim is copied into the coroutine, but the container is a reference and must outlive the
// whole run.
QCoro::Task<void> openExpense(QWidget *context, Container &c, Expense e) {
    QPointer<QWidget> ctx(context);
    QList<Choice<QString>> choices;
    for (const auto &[value, label] : sheetChoices(e)) {
        const bool red = value == QLatin1String("reject") || value == QLatin1String("delete");
        choices.append({value, label, std::nullopt,
                        new IconTile(tileIconOf(value), red ? QStringLiteral("red") : QStringLiteral("grey"), 36)});
    }
    const QString title = e.description + " · " + fmt::money(e.amount);
    auto pick = pickOne<QString>(context, choices, title);
    const std::optional<QString> chosen = co_await std::move(pick);
    if (!chosen || !ctx) co_return;
    // Taken once for the branches below, whose actions capture these copies instead of the claim
    // or the container reference.
    Doing ref = c.doing();
    Container *cp = &c;
    const QString id = e.id;

    if (chosen->startsWith(QLatin1String("file:"))) {
        // Skips the five characters of "file:", so "file:42" gives the receipt id 42.
        const QString receiptId = chosen->mid(5);
        StoredFile file;
        // The id has to come from this claim's own receipts. With no match, file would stay
        // default-constructed.
        for (const ExpenseReceipt &r : e.receipts)
            if (r.id == receiptId) file = r.file;
        Action open = [cp, file]() { return openStoredFile(*cp, file); };
        auto run = attempt(ctx, open);
        co_await std::move(run);
    } else if (*chosen == QLatin1String("receipt")) {
        auto picking = pickFile(c);
        const std::optional<UploadFile> file = co_await std::move(picking);
        // Picking a file is a second wait, during which the context can vanish, so it is checked
        // again.
        if (!file || !ctx) co_return;
        const UploadFile f = *file;
        Action up = [ref, id, f]() { return expense_writes::addReceipt(ref, id, f); };
        auto run = attempt(ctx, up, QStringLiteral("Receipt added"));
        co_await std::move(run);
    } else if (*chosen == QLatin1String("edit")) {
        QList<Ask> asks{
            Ask{.key = "amount", .label = "How much", .kind = AskKind::money, .initial = fmt::quantity(e.amount)},
            Ask{.key = "spent_on", .label = "When", .kind = AskKind::day, .initial = e.spentOn},
            Ask{.key = "description", .label = "What for", .kind = AskKind::text, .initial = e.description},
        };
        // The answers are handed on as they come from the form, so the keys of the asks above are
        // the names that the write receives.
        AskSubmit submit = [ref, id](QVariantMap values) { return expense_writes::correct(ref, id, values); };
        // Only a rejected claim gets this extra line in the form; for any other status there is
        // none.
        const std::optional<QString> about =
            e.status == QLatin1String("rejected")
                ? std::optional<QString>(QStringLiteral("After saving it is sent to the CEO again."))
                : std::nullopt;
        auto form = askForm(ctx, QStringLiteral("Save"), asks, submit, QStringLiteral("Correct the expense"), about);
        co_await std::move(form);
    } else if (*chosen == QLatin1String("reject")) {
        AskTextOptions o;
        o.about = firstNameOf(e.user) + " sees your reason and can correct it.";
        auto ask =
            askText(ctx, QStringLiteral("Reject"), QStringLiteral("Why?"), QStringLiteral("Reject this expense"), o);
        const std::optional<QString> reason = co_await std::move(ask);
        // No reason given means no rejection: leaving the question ends here before anything is
        // sent.
        if (!reason || !ctx) co_return;
        const QString why = *reason;
        Action rej = [ref, id, why]() { return expense_writes::reject(ref, id, why); };
        auto run = attempt(ctx, rej, QStringLiteral("Rejected"));
        co_await std::move(run);
    } else if (*chosen == QLatin1String("delete")) {
        // There is no wait between the check of ctx above and this point, so it needs no second
        // check.
        Action del = [ref, id]() { return expense_writes::remove(ref, id); };
        auto run = attempt(ctx, del, QStringLiteral("Removed"));
        co_await std::move(run);
    }
}

} // namespace expenses
