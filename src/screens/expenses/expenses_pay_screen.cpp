#include "screens/expenses/expenses_pay_screen.h"

#include "core/api.h"
#include "core/change_keys.h"
#include "core/container.h"
#include "core/format.h"
#include "screens/expenses/expense_sheet.h"
#include "ui/kit/kit.h"
#include "ui/kit/loaded_reader.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

namespace expenses {

PayTick::PayTick(const Expense &e, bool ticked, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent), ticked_(ticked) {
    setOnTap(std::move(onTap));
    setAccessibleRole(QAccessible::CheckBox);
    setCheckedState(ticked);
    setAccessibleName("Pay " + e.description);
    setShapeRadius(8);
    setFixedSize(28, 28);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(new TickBox(ticked));
}

QCoro::Task<void> payBack(Doing ref, QString orgId, QStringList ids, QString paidHow) {
    const QJsonObject body{{"ids", QJsonArray::fromStringList(ids)}, {"paid_how", paidHow}};
    auto post = ref.api().post(QStringLiteral("/orgs/") + pathSegment(orgId) + QStringLiteral("/expenses/pay/"), body);
    co_await std::move(post);
    ref.changed({keys::expenses()});
}

ReaderHandle<QList<Expense>> waitingProvider(Container &c) { return expensesProvider(c, QStringLiteral("status=submitted")); }

} // namespace expenses

using namespace expenses;

ExpensesPayScreen::ExpensesPayScreen(Container &container, QWidget *parent)
    : Screen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("Expenses to pay");
              p.gap = 20;
              return p;
          }(),
          parent),
      c_(container) {
    waiting_ = waitingProvider(c_);
    QPointer<ExpensesPayScreen> self(this);
    loaded_ = new Loaded(
        [self] {
            LoadedState s = loadedStateOf<QList<Expense>>(self ? self->waiting_.get() : nullptr);
            if (self) s.dataVersion += self->extra_;
            return s;
        },
        [self]() -> QWidget * { return self ? self->body() : nullptr; },
        [self] {
            if (self) self->waiting_->invalidate();
        });
    setChildren({loaded_});
    connect(waiting_.get(), &ReaderBase::changed, this, [this] {
        if (waiting_->value()) ticks_.seed(*waiting_->value());
        loaded_->refresh();
        renderFoot();
    });
    if (waiting_->value()) ticks_.seed(*waiting_->value());
    loaded_->refresh();
    renderFoot();
}

ExpensesPayScreen::~ExpensesPayScreen() = default;

QList<Expense> ExpensesPayScreen::waiting() const { return waiting_->value().value_or(QList<Expense>()); }

void ExpensesPayScreen::toggle(const QString &id) {
    ticks_.toggle(id);
    ++extra_;
    loaded_->refresh();
    renderFoot();
}

void ExpensesPayScreen::setPaidHow(const QString &how) {
    how_ = how;
    ++extra_;
    loaded_->refresh();
}

QString ExpensesPayScreen::footNote() const { return payNote(ticks_.tickedOf(waiting())); }

QWidget *ExpensesPayScreen::body() {
    const QList<Expense> list = waiting();
    checkAmounts(list);  // money that does not read shows as the screen's error
    if (list.isEmpty()) return new EmptyNote(QStringLiteral("Nothing to pay. Every expense is settled."), QStringLiteral("check_circle"));
    QPointer<ExpensesPayScreen> self(this);
    auto *col = new Col(20);
    col->add(new Muted(waitingLine(list)));
    for (const auto &[user, own] : byPerson(list)) {
        QList<QWidget *> rows;
        for (const Expense &e : own) {
            const QString id = e.id;
            auto *tick = new PayTick(e, ticks_.isTicked(id), [self, id] {
                if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->toggle(id); }, Qt::QueuedConnection);
            });
            auto *amount = new ZdText(fmt::money(e.amount), ts({}, 22, 15, 600));
            amount->setWrap(false);
            Container *c = &c_;
            rows << new ZdRow(e.description, RowOptions{.subtitle = lineOf(e),
                                                        .leading = tick,
                                                        .trailing = amount,
                                                        .onTap = [self, c, e] {
                                                            if (self) openExpense(self, *c, e);
                                                        },
                                                        .chevron = false,
                                                        .titleWeight = 500});
        }
        col->add(new Col(10, {new SectionTitle(firstNameOf(user) + " · " + moneyOf(own)), new ListCard(rows)}));
    }
    QList<PillItem> ways;
    for (const QString &w : payWays) ways.append({w, w});
    col->add(new Pills(QStringLiteral("How did you pay?"), ways, {how_}, [self](const QString &v) {
        if (self) QMetaObject::invokeMethod(self, [self, v] { if (self) self->setPaidHow(v); }, Qt::QueuedConnection);
    }));
    return col;
}

// The foot bar stays while the list has claims, so a running payment keeps its busy button.
void ExpensesPayScreen::renderFoot() {
    const QList<Expense> list = waiting();
    bool readable = true;
    try {
        checkAmounts(list);
    } catch (const ReadError &) {
        readable = false;
    }
    if (list.isEmpty() || !readable) {
        if (foot_) setFooter(nullptr);
        foot_ = nullptr;
        pay_ = nullptr;
        return;
    }
    const QList<Expense> ticked = ticks_.tickedOf(list);
    if (!foot_) {
        pay_ = new ActionButton(payLabel(ticked), {}, Btn::primary, QStringLiteral("check"), QStringLiteral("Marked as paid"));
        auto *bar = new FootBar({pay_.data()}, payNote(ticked));
        foot_ = bar;
        setFooter(bar);
    }
    pay_->setLabel(payLabel(ticked));
    QPointer<ExpensesPayScreen> self(this);
    if (ticked.isEmpty()) pay_->setAsyncAction({});
    else
        pay_->setAsyncAction([self]() -> QCoro::Task<void> {
            if (self) {
                auto run = self->pay();
                co_await std::move(run);
            }
        });
    if (auto *bar = qobject_cast<FootBar *>(foot_.data()))
        if (auto *note = qobject_cast<QLabel *>(bar->noteLabel())) note->setText(payNote(ticked));
}

QCoro::Task<void> ExpensesPayScreen::pay() {
    QPointer<ExpensesPayScreen> self(this);
    // What is ticked now is what is paid, whatever is ticked while the request runs.
    const QList<Expense> shown = waiting();
    QStringList ids;
    for (const Expense &e : ticks_.tickedOf(shown)) ids << e.id;
    if (ids.isEmpty()) co_return;
    auto run = payBack(c_.doing(), c_.orgIdProvider().value(), ids, how_);
    co_await std::move(run);
    if (!self) co_return;
    self->ticks_.afterPaid(shown, ids);
    ++self->extra_;
    self->loaded_->refresh();
    self->renderFoot();
}
