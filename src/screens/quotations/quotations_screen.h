#pragma once
// The company's quotations for clients in three views, Open, Approved and
// Rejected: cards on the phone, a table on wide windows and, at full width,
// the table beside the quotation that is open. The owner adds new ones here.
#include "api/models/quotation.h"
#include "data/readers.h"
#include "screens/quotations/quotation_rules.h"
#include "ui/kit/loaded.h"
#include "ui/lists/list_detail.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"

#include <QPointer>
#include <optional>

class Container;
class ZdTable;

class QuotationsScreen : public ListDetailScreen {
    Q_OBJECT
public:
    explicit QuotationsScreen(Container &container, QWidget *parent = nullptr);
    ~QuotationsScreen() override;

    QString filter() const { return quotationFilter_; }
    void setFilter(const QString &filter);

    ZdTable *table() const { return table_; }
    QWidget *phoneList() const;

    // The owner's form for a new quotation; completes when the form has closed.
    QCoro::Task<void> add();

protected:
    std::optional<QStringList> listedIds() const override;
    std::optional<QString> nameOf(const QString &id) const override;
    QWidget *recordScreen(const QString &id) override;
    void readAgain(const QString &id) override;
    QWidget *phoneView() override;
    QWidget *wideView() override;
    QWidget *wideList(bool full) override;

private:
    void bindList();
    QWidget *seg();
    QWidget *cards(const QList<QuotationCard> &list);
    QWidget *table(const QList<QuotationCard> &list);
    QWidget *empty() const;
    void refreshNewButton();

    Container &c_;
    QString quotationFilter_ = QStringLiteral("open");
    ReaderHandle<QList<QuotationCard>> list_;

    QPointer<QWidget> phoneSeg_;
    QPointer<QWidget> wideSeg_;
    QPointer<ZdTable> table_;
};
