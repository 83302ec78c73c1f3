#pragma once
// The expenses that members paid out of their own pocket, the user's own or
// everyone's, by month, with what waits and what was paid back this month.
// Cards on phones; on wide windows a filtered table and, for the owner, the
// pay-back pane beside it (full width) or under it.
#include "api/models/quotation.h"
#include "data/readers.h"
#include "ui/kit/loaded.h"
#include "screens/expenses/expense_rules.h"
#include "ui/lists/list_detail.h"

#include <QPointer>
#include <optional>

class ActionButton;
class Container;
class DropFilter;
class SplitView;
class ZdTable;
class ZdText;

class ExpensesScreen : public ListDetailScreen {
    Q_OBJECT
public:
    explicit ExpensesScreen(Container &container, QWidget *parent = nullptr);
    ~ExpensesScreen() override;

    // "mine" or "all": the choice, or the default by ownership.
    QString whose() const;
    void setWhose(const QString &whose);
    std::optional<QString> person() const { return person_.value(); }
    void setPerson(std::optional<QString> id);
    std::optional<QString> month() const { return month_.value(); }
    void setMonth(std::optional<QString> month);
    // The filters that apply to the list now.
    expenses::ListFilter applied() const;

    // The owner's pay-back choices.
    const expenses::PayTicks &ticks() const { return toPay_.value(); }
    void toggleTick(const QString &id);
    QString paidHow() const { return paidHow_; }
    void setPaidHow(const QString &how);
    QCoro::Task<void> pay();

    // Parts, for tests.
    QWidget *phoneList() const;
    ZdTable *table() const { return table_; }
    // The list beside the pay-back pane (the list has no record pane of its own).
    SplitView *splitView() const { return split_; }
    DropFilter *personFilter() const { return personFilter_; }
    DropFilter *monthFilter() const { return monthFilter_; }
    QWidget *payPane() const { return pane_; }
    ActionButton *payButton() const { return payButton_; }
    ZdText *payLine() const { return payLine_; }
    ZdText *payNoteText() const { return payNote_; }
    QWidget *wideTable() const;

    // Opens the expense sheet of a listed claim.
    QCoro::Task<void> open(Expense e);
    QCoro::Task<void> pickPerson();
    QCoro::Task<void> pickMonth();

protected:
    QWidget *phoneView() override;
    QWidget *wideView() override;
    QWidget *wideList(bool full) override;
    void formEntered(Form form) override;
    void aroundList() override;

private:
    void bindList();
    void bindWaiting();
    void seedTicks();
    // 0 a member's list, 1 the owner's with the pane under it, 2 beside it.
    int layoutFor(bool full) const;
    void followLayout();
    void renderPhoneTop();
    void renderWideTop();
    void renderPane();
    QWidget *seg();
    QWidget *tiles();
    QWidget *phoneCards(const QList<Expense> &list);
    QWidget *tableOf(const QList<Expense> &list);
    QWidget *buildPane();
    QList<Expense> waitingNow() const;
    bool owner() const;

    Container &c_;
    std::optional<QString> whose_;
    // The wide list's filters and the owner's ticks: the table is drawn from them.
    Observable<std::optional<QString>> person_, month_;
    Observable<expenses::PayTicks> toPay_;
    QString paidHow_ = QStringLiteral("UPI");
    ExpenseList listed_;
    ReaderHandle<QList<Expense>> list_;
    ReaderHandle<ExpenseSummary> summary_;
    ReaderHandle<QList<Expense>> waiting_;

    QPointer<QWidget> phoneSeg_, phoneTiles_;
    // The wide page, as ownership and the width arranged it last.
    QPointer<QWidget> wideRoot_, toolbarBox_, wideTiles_;
    QPointer<ZdTable> table_;
    QPointer<SplitView> split_;
    QPointer<DropFilter> personFilter_, monthFilter_;
    QPointer<QWidget> pane_, paneCard_, panePills_;
    QPointer<ZdText> payLine_, payNote_;
    QPointer<ActionButton> payButton_;
    std::optional<int> arrangedAs_;
};
