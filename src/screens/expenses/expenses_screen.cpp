/*
 * Shows the user's own claims or everyone's, as cards by month on a phone and as a filtered table
 * on wide windows, where the owner also gets a pane to pay claims back. `list_` depends on
 * whose(); the person and month filters narrow its claims for the table without a new read.
 * `waiting_` is a second reader that is held while the pane is wanted. After a change of form or
 * ownership, bindWaiting comes first and followLayout second, so that a rebuilt pane finds its
 * reader. aroundList seeds the ticks and then redraws what stands around the list.
 */
#include "screens/expenses/expenses_screen.h"

#include "core/change_keys.h"
#include "core/container.h"
#include "core/format.h"
#include "data/read_again.h"
#include "data/expense_writes.h"
#include "screens/expenses/expense_parts.h"
#include "screens/expenses/expenses_pay_screen.h"
#include "ui/kit/run_later.h"
#include "ui/kit/holder.h"
#include "ui/frames/wide_frame.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/kit.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/lists/toolbar.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router.h"
#include "ui/scaffold/window_size.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace expenses;

namespace {

const QString noExpenses =
    QStringLiteral("No expenses yet. When you pay for something for the company from your own pocket, add it here.");

ColorFn rejectedColor(const Expense &e) {
    return e.status == QLatin1String("rejected") ? role(&ZdColors::danger) : ColorFn();
}

QWidget *chipOf(const Expense &e) {
    const StatusLook look = statusLook(e.status);
    return new ZdChip(look.text, look.tone);
}

} // namespace

ExpensesScreen::ExpensesScreen(Container &container, QWidget *parent)
    : ListDetailScreen(
          [&container] {
              ScreenParams p;
              p.title = QStringLiteral("Expenses");
              p.gap = gap::section;
              // These parameters are built before the members exist, so the refresh captures the
              // container itself. It announces the expenses key as changed and ends without
              // waiting for a read.
              Container *c = &container;
              p.onRefresh = [c]() -> QCoro::Task<void> {
                  c->doing().changed({keys::expenses()});
                  co_return;
              };
              return p;
          }(),
          std::nullopt, parent),
      c_(container) {
    QPointer<ExpensesScreen> self(this);
    summary_ = expenseSummaryProvider(c_);
    phoneSeg_ = contentHolder();
    phoneTiles_ = contentHolder();
    setChildren({phoneSeg_, phoneTiles_, phoneSlot()});
    setNewButton(new NewButton(QStringLiteral("Add an expense"), [self] {
        // `self` turns null with the screen and there may be no navigation around it; in both
        // cases the tap does nothing.
        if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(QStringLiteral("/expenses/add"));
    }));
    // The summary reader and the phone holders must be set by now: tiles() dereferences
    // `summary_`, and the top of the phone page is put into the holders.
    bindList();
    redrawOn({summary_.get()});
    connect(&c_.isOwnerProvider(), &ObservableBase::changed, this, [this] {
        // The default of whose follows ownership, and so does the pane.
        whose_.reset();
        bindList();
        // The phone has neither a pane nor a layout that depends on ownership, so rebinding the
        // list is enough there.
        if (form() == Form::phone) return;
        bindWaiting();
        followLayout();
        redraw();
    });
    enterForm();
}

ExpensesScreen::~ExpensesScreen() = default;

bool ExpensesScreen::owner() const { return c_.isOwnerProvider().value(); }

// Until the user picks, the default is worked out at each call, so a change of ownership moves it
// from "mine" to "all" or back.
QString ExpensesScreen::whose() const {
    if (whose_) return *whose_;
    return owner() ? QStringLiteral("all") : QStringLiteral("mine");
}

void ExpensesScreen::setWhose(const QString &whose) {
    whose_ = whose;
    bindList();
}

void ExpensesScreen::setPerson(std::optional<QString> id) {
    person_.set(std::move(id));
    redraw();
}

void ExpensesScreen::setMonth(std::optional<QString> month) {
    month_.set(std::move(month));
    redraw();
}

// The table and the toolbar use this and not the raw choices, so a person who is missing from the
// current list neither empties the table nor shows as a filter. The choice itself is kept and
// applies again when the list holds that person.
ListFilter ExpensesScreen::applied() const {
    return expenses::applied(list_->value().value_or(QList<Expense>()), ListFilter{person_.value(), month_.value()});
}

// A different query is a different reader.
void ExpensesScreen::bindList() {
    // The user's id goes into the query for "mine" alone; for everyone it stays blank.
    const ExpenseList listed{whose() == QLatin1String("mine") ? c_.myIdProvider().value() : QString()};
    // The same query keeps its reader and the list it has loaded. That is the case when an owner
    // picks "all", which was the default already.
    if (list_ && listed == listed_) {
        redraw();
        return;
    }
    listed_ = listed;
    list_ = expensesProvider(c_, listed);
    // The sources are what tableOf reads besides the list: both filters, the ticks, and ownership,
    // which decides whether there is a tick column.
    showList(list_, {LoadedSource::value(QStringLiteral("person"), person_),
                     LoadedSource::value(QStringLiteral("month"), month_),
                     LoadedSource::value(QStringLiteral("ticks"), toPay_),
                     LoadedSource::value(QStringLiteral("owner"), c_.isOwnerProvider())});
}

// The waiting list is read while the owner's pane is shown.
void ExpensesScreen::bindWaiting() {
    const bool wanted = form() != Form::phone && owner();
    if (!wanted) {
        waiting_.reset();
        return;
    }
    // A repeated call keeps the reader, so redrawOn is not asked for the same one twice.
    if (waiting_) return;
    waiting_ = waitingProvider(c_);
    redrawOn({waiting_.get()});
    // The new reader may hold a list already, so the ticks do not wait for its first change.
    seedTicks();
}

// The waiting claims of the first list the pane shows start ticked.
void ExpensesScreen::seedTicks() {
    if (!waiting_ || !waiting_->value() || toPay_.value().seeded()) return;
    PayTicks next = toPay_.value();
    next.seed(*waiting_->value());
    toPay_.set(next);
}

// The result is also empty while the list loads or after it failed, so code that must tell these
// apart has to ask `waiting_` itself, as renderPane does.
QList<Expense> ExpensesScreen::waitingNow() const {
    return waiting_ ? waiting_->value().value_or(QList<Expense>()) : QList<Expense>();
}

void ExpensesScreen::aroundList() {
    // Seeding comes first because renderPane sums the ticked claims; with unseeded ticks it would
    // ask the owner to tick claims that are about to be ticked.
    seedTicks();
    renderPhoneTop();
    renderWideTop();
    renderPane();
}

QWidget *ExpensesScreen::seg() {
    QPointer<ExpensesScreen> self(this);
    return new Seg({{"mine", "Mine"}, {"all", "Everyone"}}, whose(), [self](const QString &v) {
        // Picking rebuilds the Seg itself: later, not under its own click.
        runLater(self, [v](ExpensesScreen &s) { s.setWhose(v); });
    });
}

QWidget *ExpensesScreen::tiles() {
    // Without a summary there is nothing to show, and the callers' holders hide on the null.
    if (!summary_->value()) return nullptr;
    const ExpenseSummary &s = *summary_->value();
    const bool mine = whose() == QLatin1String("mine");
    const QString waiting = mine ? s.myWaiting : s.waiting;
    const QString paid = mine ? s.myPaid : s.paid;
    // The waiting tile is amber while money is waiting and has no tone at zero.
    const std::optional<QString> tone =
        fmt::isZero(waiting) ? std::nullopt : std::optional<QString>(QStringLiteral("amber"));
    return new Tiles({Tile{fmt::money(waiting),
                           mine ? QStringLiteral("Waiting to be paid") : QStringLiteral("Waiting, everyone"), tone},
                      Tile{fmt::money(paid), QStringLiteral("Paid back this month"), QStringLiteral("green")}});
}

void ExpensesScreen::renderPhoneTop() {
    if (form() != Form::phone) return;
    putInHolder(phoneSeg_, seg(), {}, WhenEmpty::hide);
    putInHolder(phoneTiles_, tiles(), {}, WhenEmpty::hide);
}

QWidget *ExpensesScreen::phoneList() const {
    return form() == Form::phone && listLoaded() ? listLoaded()->content() : nullptr;
}

// Dereferences the list without a check, so it may run only once `list_` has a value; wideView has
// the same condition.
QWidget *ExpensesScreen::phoneView() { return phoneCards(*list_->value()); }

QWidget *ExpensesScreen::phoneCards(const QList<Expense> &list) {
    if (list.isEmpty()) return new EmptyNote(noExpenses, QStringLiteral("account_balance_wallet"));
    QPointer<ExpensesScreen> self(this);
    // Under "mine" the name would be the same in each line, so it is left out.
    const bool who = whose() == QLatin1String("all");
    auto *col = new Col(gap::block);
    for (const auto &[label, group] : byMonth(list)) {
        QList<QWidget *> rows;
        for (const Expense &e : group) {
            auto *amount = new ZdText(fmt::money(e.amount), styles::body({}, 600));
            amount->setWrap(false);
            amount->setAlignment(Qt::AlignRight);
            auto *right = new QWidget;
            auto *rl = new QVBoxLayout(right);
            rl->setContentsMargins(0, 0, 0, 0);
            rl->setSpacing(gap::tight);
            rl->addWidget(amount, 0, Qt::AlignRight);
            rl->addWidget(chipOf(e), 0, Qt::AlignRight);
            rows << new ZdRow(e.description, RowOptions{.subtitle = lineOf(e, who, c_.now()),
                                                        .subtitleColor = rejectedColor(e),
                                                        .trailing = right,
                                                        .onTap =
                                                            [self, e] {
                                                                if (self) self->open(e);
                                                            },
                                                        .chevron = false,
                                                        .titleWeight = 500});
        }
        col->add(new Col(gap::item, {new SectionTitle(label), new ListCard(rows)}));
    }
    return col;
}

// The claim is taken by value: the coroutine may still run when the row it was opened from has
// been redrawn.
QCoro::Task<void> ExpensesScreen::open(Expense e) {
    auto run = openExpense(this, c_, e);
    co_await std::move(run);
}

// ---- wide ------------------------------------------------------------------

void ExpensesScreen::formEntered(Form form) {
    if (form == Form::phone) {
        // The wide-only choices start again.
        person_.set(std::nullopt);
        month_.set(std::nullopt);
        // Fresh ticks are unseeded, so on the way back to a wide window the claims waiting then
        // all start ticked.
        toPay_.set(PayTicks());
        paidHow_ = QStringLiteral("UPI");
    }
    bindWaiting();
    followLayout();
}

// 0 is the page without a pane, for anyone but the owner; 1 has the pane in a card under the
// table; 2 has it beside the table at full width. wideList builds by these numbers, and
// followLayout compares them with the page in place.
int ExpensesScreen::layoutFor(bool full) const { return !owner() ? 0 : full ? 2 : 1; }

// Ownership changed while the wide page stood arranged for the other.
void ExpensesScreen::followLayout() {
    if (form() == Form::phone || !wideRoot_ || arrangedAs_ == layoutFor(WideContext::isFull(this))) return;
    // wideList hands back the page it has while `wideRoot_` is set and the layout matches, so
    // clearing it forces a new one.
    wideRoot_ = nullptr;
    rearrange();
}

// The filters and tiles over the table; the owner's pane beside it at full
// width, under it in a card narrower. The same page while the layout stays.
QWidget *ExpensesScreen::wideList(bool full) {
    const int as = layoutFor(full);
    if (wideRoot_ && arrangedAs_ == as) return wideRoot_;
    arrangedAs_ = as;
    // The holders are made when missing and otherwise placed into the new page, so a change of
    // layout does not need new ones.
    if (!toolbarBox_) toolbarBox_ = contentHolder();
    if (!wideTiles_) {
        wideTiles_ = contentHolder();
        wideTiles_->setMaximumWidth(520);
    }
    QWidget *root = nullptr;
    split_ = nullptr;
    if (as == 0) {
        // A null `pane_` makes renderPane return at once.
        pane_ = nullptr;
        root = new WidePage({toolbarBox_, wideTiles_, wideSlot()}, gap::section);
    } else if (as == 2) {
        auto *left = new WidePage({toolbarBox_, wideTiles_, wideSlot()}, gap::section);
        pane_ = buildPane();
        split_ = new SplitView(left, pane_, 360);
        root = split_;
    } else {
        pane_ = buildPane();
        auto *card = new ZdCard(pane_, QMargins(0, 0, 0, 0));
        card->setShapeRadius(14);
        card->setFixedHeight(520);
        root = new WidePage({toolbarBox_, wideTiles_, wideSlot(), card}, gap::section);
    }
    wideRoot_ = root;
    return root;
}

void ExpensesScreen::renderWideTop() {
    if (form() == Form::phone || !toolbarBox_) return;
    QPointer<ExpensesScreen> self(this);
    const QList<Expense> list = list_->value().value_or(QList<Expense>());
    const ListFilter on = applied();
    const auto persons = personsOf(list);
    const QStringList months = monthsOf(list);
    QList<QWidget *> parts{seg()};
    // The toolbar is replaced on each call and its filters with it. The pointers stay null for a
    // filter that is not shown.
    personFilter_ = nullptr;
    monthFilter_ = nullptr;
    // An applied filter always shows, so that it can be cleared.
    if ((whose() == QLatin1String("all") && persons.size() > 1) || on.person) {
        QString value = QStringLiteral("Everyone");
        for (const auto &[id, name] : persons)
            if (on.person && id == *on.person) value = name;
        personFilter_ = new DropFilter(QStringLiteral("Person"), value, [self] {
            if (self) self->pickPerson();
        });
        parts << personFilter_;
    }
    // A single month leaves nothing to choose, so the filter is left out unless one is applied.
    if (months.size() > 1 || on.month) {
        monthFilter_ = new DropFilter(QStringLiteral("Month"), on.month.value_or(QStringLiteral("All")), [self] {
            if (self) self->pickMonth();
        });
        parts << monthFilter_;
    }
    putInHolder(toolbarBox_, new Toolbar(parts), {}, WhenEmpty::hide);
    putInHolder(wideTiles_, tiles(), {}, WhenEmpty::hide);
}

QCoro::Task<void> ExpensesScreen::pickPerson() {
    QPointer<ExpensesScreen> self(this);
    // The blank id stands for everyone. Picking it clears the filter, whereas dismissing the sheet
    // gives no value at all and leaves the filter as it is.
    QList<Choice<QString>> choices{{QString(), QStringLiteral("Everyone"), std::nullopt, nullptr}};
    for (const auto &[id, name] : personsOf(list_->value().value_or(QList<Expense>())))
        choices.append({id, name, std::nullopt, nullptr});
    auto pick =
        pickOne<QString>(this, choices, QStringLiteral("Whose expenses?"), applied().person.value_or(QString()));
    const std::optional<QString> picked = co_await std::move(pick);
    if (!picked || !self) co_return;
    self->setPerson(picked->isEmpty() ? std::nullopt : std::optional<QString>(*picked));
}

// Works like pickPerson, with the month label as both value and text. The labels come from the
// whole list, not the filtered one, so every month can still be picked while a person is chosen.
QCoro::Task<void> ExpensesScreen::pickMonth() {
    QPointer<ExpensesScreen> self(this);
    QList<Choice<QString>> choices{{QString(), QStringLiteral("All"), std::nullopt, nullptr}};
    for (const QString &m : monthsOf(list_->value().value_or(QList<Expense>())))
        choices.append({m, m, std::nullopt, nullptr});
    auto pick = pickOne<QString>(this, choices, QStringLiteral("Which month?"), applied().month.value_or(QString()));
    const std::optional<QString> picked = co_await std::move(pick);
    if (!picked || !self) co_return;
    self->setMonth(picked->isEmpty() ? std::nullopt : std::optional<QString>(*picked));
}

QWidget *ExpensesScreen::wideTable() const {
    return form() != Form::phone && listLoaded() ? listLoaded()->content() : nullptr;
}

QWidget *ExpensesScreen::wideView() { return tableOf(*list_->value()); }

QWidget *ExpensesScreen::tableOf(const QList<Expense> &list) {
    // Cleared first, so that `table_` is null when a note is returned in place of a table.
    table_ = nullptr;
    if (list.isEmpty()) return new EmptyNote(noExpenses, QStringLiteral("account_balance_wallet"));
    const QList<Expense> shown = filtered(list, applied());
    // applied() makes sure that each filter matches something on its own, but both together may
    // not: one person's claims can all be from March while April is chosen.
    if (shown.isEmpty())
        return new EmptyNote(QStringLiteral("Nothing for this person and month."), QStringLiteral("filter_alt"));
    QPointer<ExpensesScreen> self(this);
    const bool ticks = owner();
    QList<TRow> rows;
    // Grouping comes after filtering, so a month without a matching claim gets no heading.
    for (const auto &[label, group] : byMonth(shown)) {
        TRow heading;
        heading.group = label;
        heading.height = 34;
        rows << heading;
        for (const Expense &e : group) {
            QList<QWidget *> cells;
            // Just submitted claims can be ticked. The other rows still get an empty box, so that
            // their cells stay under the right columns.
            if (ticks) {
                QWidget *tick = nullptr;
                if (e.status == QLatin1String("submitted")) {
                    const QString id = e.id;
                    tick = new PayTick(e, toPay_.value().isTicked(id),
                                       [self, id] { runLater(self, [id](ExpensesScreen &s) { s.toggleTick(id); }); });
                }
                auto *box = contentHolder();
                if (tick)
                    static_cast<QVBoxLayout *>(box->layout())->addWidget(tick, 0, Qt::AlignLeft | Qt::AlignVCenter);
                cells << box;
            }
            auto *who = new QWidget;
            auto *wl = new QHBoxLayout(who);
            wl->setContentsMargins(0, 0, 0, 0);
            wl->setSpacing(gap::item);
            wl->addWidget(Avatar::of(e.user, 24));
            wl->addWidget(cellText(firstNameOf(e.user)), 1);
            cells << who;
            cells << cellTwo(e.description, lineOf(e, false, c_.now()),
                             CellTwoStyle{.left = nullptr, .size = 15, .subColor = rejectedColor(e), .weight = 500});
            cells << cellText(fmt::money(e.amount), CellTextStyle{.color = {}, .size = 15, .weight = 600});
            auto *chipBox = contentHolder();
            static_cast<QVBoxLayout *>(chipBox->layout())->addWidget(chipOf(e), 0, Qt::AlignLeft);
            cells << chipBox;
            TRow row;
            row.record = QStringLiteral("expense:") + e.id;
            row.cells = cells;
            row.onTap = [self, e] {
                if (self) self->open(e);
            };
            row.height = 60;
            rows << row;
        }
    }
    QList<TCol> cols;
    // This must follow the same condition as the cells above: the owner's rows have five cells,
    // all others four.
    if (ticks) cols << TCol{QString(), 28};
    cols << TCol{"Who", 130} << TCol{"What", std::nullopt} << TCol{"Amount", 100, true} << TCol{"State", 100};
    auto *t = new ZdTable(cols, rows, 220);
    table_ = t;
    return t;
}

// ---- the owner's pay-back pane ---------------------------------------------

QWidget *ExpensesScreen::buildPane() {
    // The pane is built with blank texts and no action. renderPane fills it and afterwards changes
    // the same labels and button in place, so the pay button outlives a redraw.
    QPointer<ExpensesScreen> self(this);
    auto *title = new ZdText(QStringLiteral("Pay back"), styles::cardTitle());
    payLine_ = new Muted(QString());
    paneCard_ = contentHolder();
    panePills_ = contentHolder();
    payButton_ =
        new ActionButton(QString(), {}, Btn::primary, QStringLiteral("check"), QStringLiteral("Marked as paid"));
    payButton_->setFixedButtonHeight(48);
    payNote_ = new Muted(QString());
    payNote_->setAlignment(Qt::AlignHCenter);
    auto *list = new PaneList({new Col(gap::small, {title, payLine_.data()}), paneCard_.data(), panePills_.data(),
                               new Col(gap::item, {payButton_.data(), payNote_.data()})},
                              gap::section, QMargins(gap::wide, gap::wide, gap::wide, gap::wide));
    return list;
}

void ExpensesScreen::renderPane() {
    if (!pane_ || !payButton_) return;
    QPointer<ExpensesScreen> self(this);
    const QList<Expense> waiting = waitingNow();
    // A list that did not load, or whose money does not read, is no "nothing to pay".
    std::exception_ptr failed = waiting_ && !waiting_->value() ? waiting_->error() : nullptr;
    if (!failed) {
        try {
            checkAmounts(waiting);
        } catch (const ReadError &) {
            // The exception is kept so that unreadable money goes through the same error view as a
            // failed read.
            failed = std::current_exception();
        }
    }
    // Everything that offers a payment is hidden and the button loses its action, so nothing can
    // be paid from a list that did not load or cannot be summed.
    if (failed) {
        payLine_->setText(QString());
        payLine_->hide();
        putInHolder(paneCard_,
                    Loaded::errorView(failed,
                                      [self] {
                                          // The reader is looked up at the tap, because the pane
                                          // may have dropped it by then.
                                          if (self && self->waiting_) self->waiting_->invalidate();
                                      }),
                    {}, WhenEmpty::hide);
        putInHolder(panePills_, nullptr, {}, WhenEmpty::hide);
        payButton_->setVisible(false);
        payButton_->setAsyncAction({});
        payNote_->setVisible(false);
        return;
    }
    // Takes back the hide() of the failed case; the button and the note get their visibility
    // further down.
    payLine_->show();
    const QList<Expense> ticked = toPay_.value().tickedOf(waiting);
    payLine_->setText(tickedLine(waiting, ticked));
    QWidget *card = nullptr;
    if (!ticked.isEmpty()) {
        auto *col = new Col(gap::row);
        // The lines and the total come from the same ticked claims, so they agree: ₹800 for one
        // person and ₹450 for another give ₹1,250 together.
        for (const auto &[user, own] : byPerson(ticked)) col->add(new Kv(personKey(user, own.size()), moneyOf(own)));
        col->add(new Divider);
        col->add(new Kv(QStringLiteral("Together"), moneyOf(ticked), {}, true));
        card = new ZdCard(col);
    }
    putInHolder(paneCard_, card, {}, WhenEmpty::hide);
    QWidget *pills = nullptr;
    if (!waiting.isEmpty()) {
        QList<PillItem> ways;
        for (const QString &w : payWays) ways.append({w, w});
        // Picking a way redraws the pane and replaces these pills, so the change waits until their
        // click is over.
        pills = new Pills(QStringLiteral("How did you pay?"), ways, {paidHow_},
                          [self](const QString &v) { runLater(self, [v](ExpensesScreen &s) { s.setPaidHow(v); }); });
    }
    putInHolder(panePills_, pills, {}, WhenEmpty::hide);
    // Visibility follows the waiting claims, not the ticked ones: with claims waiting and none
    // ticked the button stays in place, but with an empty action.
    payButton_->setVisible(!waiting.isEmpty());
    payButton_->setLabel(payLabel(ticked));
    if (ticked.isEmpty())
        payButton_->setAsyncAction({});
    else
        payButton_->setAsyncAction([self]() -> QCoro::Task<void> {
            if (self) {
                auto run = self->pay();
                co_await std::move(run);
            }
        });
    // After a lost answer the waiting claims are read again: none of the ticked
    // ones left waiting means they were paid.
    QStringList tickedIds;
    for (const Expense &e : ticked) tickedIds << e.id;
    // The check keeps its own handle and ids, so it asks about the claims ticked at this redraw
    // even if the pane has let go of `waiting_` meanwhile.
    const ReaderHandle<QList<Expense>> waitingList = waiting_;
    payButton_->setSettle([waitingList, tickedIds] {
        return readAgainShows<QList<Expense>>(
            waitingList, [tickedIds](const QList<Expense> &now) { return expenses::noneWaiting(now, tickedIds); });
    });
    // With nothing ticked payNote would repeat the hint that tickedLine already gives at the top
    // of the pane, so the note is blank and hidden.
    payNote_->setText(ticked.isEmpty() ? QString() : payNote(ticked));
    payNote_->setVisible(!ticked.isEmpty());
}

// The table has `toPay_` among its sources, but the pane does not, so it is redrawn by hand.
void ExpensesScreen::toggleTick(const QString &id) {
    PayTicks next = toPay_.value();
    next.toggle(id);
    toPay_.set(next);
    renderPane();
}

// The way of paying is a plain member that no view listens to, hence the explicit redraw of the
// pane, the one place that shows it.
void ExpensesScreen::setPaidHow(const QString &how) {
    paidHow_ = how;
    renderPane();
}

QCoro::Task<void> ExpensesScreen::pay() {
    QPointer<ExpensesScreen> self(this);
    // The list and the ids are fixed before the wait, so ticking during the request changes
    // nothing about what is paid, and afterPaid works on the list the payment was made from.
    const QList<Expense> shown = waitingNow();
    QStringList ids;
    for (const Expense &e : toPay_.value().tickedOf(shown)) ids << e.id;
    if (ids.isEmpty()) co_return;
    auto run = expense_writes::pay(c_.doing(), c_.orgIdProvider().value(), ids, paidHow_);
    co_await std::move(run);
    // The screen may be gone when the answer comes, and then there are no ticks left to update.
    if (!self) co_return;
    // This is reached when the request did not throw; otherwise the ticks stay for another try.
    // With three claims shown and two of them paid, the third ends up ticked, ready for the next
    // payment.
    PayTicks next = self->toPay_.value();
    next.afterPaid(shown, ids);
    self->toPay_.set(next);
    self->renderPane();
}
