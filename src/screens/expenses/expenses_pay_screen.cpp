/*
 * Shows the waiting claims as a tick list grouped by person, over a foot bar that pays what is
 * ticked. The body is drawn anew from the waiting list, the ticks and the way of paying, while
 * renderFoot keeps one bar and updates it in place, so it has to be called after each change of
 * the ticks. pay takes the ticked ids before it waits for the request and resets the ticks
 * afterwards. Money that does not read turns the body into an error and removes the bar.
 */
#include "screens/expenses/expenses_pay_screen.h"

#include "core/api.h"
#include "core/change_keys.h"
#include "core/container.h"
#include "core/format.h"
#include "data/expense_writes.h"
#include "screens/expenses/expense_parts.h"
#include "ui/kit/run_later.h"
#include "ui/kit/kit.h"
#include "ui/kit/loaded_reader.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

namespace expenses {

ReaderHandle<QList<Expense>> waitingProvider(Container &c) {
    return expensesProvider(c, ExpenseList{.waitingOnly = true});
}

} // namespace expenses

using namespace expenses;

ExpensesPayScreen::ExpensesPayScreen(Container &container, QWidget *parent)
    : Screen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("Expenses to pay");
              p.gap = gap::section;
              return p;
          }(),
          parent),
      c_(container) {
    waiting_ = waitingProvider(c_);
    // The first list seeds the ticks before the body is drawn from it.
    connect(waiting_.get(), &ReaderBase::changed, this, [this] {
        seedTicks();
        renderFoot();
    });
    // The reader may hold a list already, for which no change would be signalled, so the ticks are
    // seeded here as well, before the body is first drawn.
    seedTicks();
    loaded_ = loadedOver<QList<Expense>>(
        waiting_, [this](const QList<Expense> &) { return body(); }, retryOf(waiting_),
        {LoadedSource::value(QStringLiteral("ticks"), ticks_), LoadedSource::value(QStringLiteral("how"), how_)});
    setChildren({loaded_});
    renderFoot();
}

// Does nothing while no list is there or once the ticks are seeded, so it can run on every change
// of the reader.
void ExpensesPayScreen::seedTicks() {
    if (!waiting_->value() || ticks_.value().seeded()) return;
    PayTicks next = ticks_.value();
    next.seed(*waiting_->value());
    ticks_.set(next);
}

ExpensesPayScreen::~ExpensesPayScreen() = default;

QList<Expense> ExpensesPayScreen::waiting() const { return waiting_->value().value_or(QList<Expense>()); }

void ExpensesPayScreen::toggle(const QString &id) {
    PayTicks next = ticks_.value();
    next.toggle(id);
    ticks_.set(next);
    renderFoot();
}

void ExpensesPayScreen::setPaidHow(const QString &how) { how_.set(how); }

QString ExpensesPayScreen::footNote() const { return payNote(ticks_.value().tickedOf(waiting())); }

QWidget *ExpensesPayScreen::body() {
    const QList<Expense> list = waiting();
    checkAmounts(list); // money that does not read shows as the screen's error
    if (list.isEmpty())
        return new EmptyNote(QStringLiteral("Nothing to pay. Every expense is settled."),
                             QStringLiteral("check_circle"));
    QPointer<ExpensesPayScreen> self(this);
    auto *col = new Col(gap::section);
    col->add(new Muted(waitingLine(list)));
    for (const auto &[user, own] : byPerson(list)) {
        QList<QWidget *> rows;
        for (const Expense &e : own) {
            const QString id = e.id;
            // Toggling redraws the body and with it this tick, so it runs later and not inside the
            // tick's own click.
            auto *tick = new PayTick(e, ticks_.value().isTicked(id),
                                     [self, id] { runLater(self, [id](ExpensesPayScreen &s) { s.toggle(id); }); });
            auto *amount = new ZdText(fmt::money(e.amount), styles::body({}, 600));
            amount->setWrap(false);
            Container *c = &c_;
            // The tap handler outlives the loop and its list, so it holds a copy of the claim.
            rows << new ZdRow(e.description, RowOptions{.subtitle = lineOf(e, false, c_.now()),
                                                        .leading = tick,
                                                        .trailing = amount,
                                                        .onTap =
                                                            [self, c, e] {
                                                                if (self) openExpense(self, *c, e);
                                                            },
                                                        .chevron = false,
                                                        .titleWeight = 500});
        }
        // The heading sums all of the person's waiting claims, ticked or not; the sum of the
        // ticked ones is on the pay button.
        col->add(new Col(gap::row, {new SectionTitle(firstNameOf(user) + " · " + moneyOf(own)), new ListCard(rows)}));
    }
    QList<PillItem> ways;
    for (const QString &w : payWays) ways.append({w, w});
    col->add(new Pills(QStringLiteral("How did you pay?"), ways, {how_.value()},
                       [self](const QString &v) { runLater(self, [v](ExpensesPayScreen &s) { s.setPaidHow(v); }); }));
    return col;
}

// The foot bar stays while the list has claims, so a running payment keeps its busy button.
void ExpensesPayScreen::renderFoot() {
    const QList<Expense> list = waiting();
    // The same check as in body(), but caught here: a list shown as an error must not keep a pay
    // button with a sum under it.
    bool readable = true;
    try {
        checkAmounts(list);
    } catch (const ReadError &) {
        readable = false;
    }
    if (list.isEmpty() || !readable) {
        if (foot_) setFooter(nullptr);
        // Both pointers are cleared by hand, so the next list with claims builds a new bar even if
        // the old widgets still exist.
        foot_ = nullptr;
        pay_ = nullptr;
        return;
    }
    const QList<Expense> ticked = ticks_.value().tickedOf(list);
    if (!foot_) {
        pay_ = new ActionButton(payLabel(ticked), {}, Btn::primary, QStringLiteral("check"),
                                QStringLiteral("Marked as paid"));
        auto *bar = new FootBar({pay_.data()}, payNote(ticked));
        foot_ = bar;
        setFooter(bar);
    }
    pay_->setLabel(payLabel(ticked));
    QPointer<ExpensesPayScreen> self(this);
    // With nothing ticked the button is given an empty action, so no payment can start from it.
    if (ticked.isEmpty())
        pay_->setAsyncAction({});
    else
        pay_->setAsyncAction([self]() -> QCoro::Task<void> {
            if (self) {
                auto run = self->pay();
                co_await std::move(run);
            }
        });
    // The bar is not rebuilt, so its note has to be brought up to date here, just like the
    // button's label above.
    if (auto *bar = qobject_cast<FootBar *>(foot_.data()))
        if (auto *note = qobject_cast<QLabel *>(bar->noteLabel())) note->setText(payNote(ticked));
}

QCoro::Task<void> ExpensesPayScreen::pay() {
    QPointer<ExpensesPayScreen> self(this);
    // What is ticked now is what is paid, whatever is ticked while the request runs.
    const QList<Expense> shown = waiting();
    QStringList ids;
    for (const Expense &e : ticks_.value().tickedOf(shown)) ids << e.id;
    // Without a ticked claim it ends here, and no request with an empty id list goes out.
    if (ids.isEmpty()) co_return;
    auto run = expense_writes::pay(c_.doing(), c_.orgIdProvider().value(), ids, how_.value());
    co_await std::move(run);
    // The screen may have been closed during the request, so from here on members are reached
    // through `self` and not `this`.
    if (!self) co_return;
    // A request that throws leaves before this point and the ticks stay as they were. After a
    // success they are rebuilt from `shown`, so a claim that arrived meanwhile starts unticked.
    PayTicks next = self->ticks_.value();
    next.afterPaid(shown, ids);
    self->ticks_.set(next);
    self->renderFoot();
}
