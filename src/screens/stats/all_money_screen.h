#pragma once
// The money of every project at once: the company's totals as tiles, then a
// card per project on phones or a table row per project on wide windows.
#include "api/models/numbers.h"
#include "data/readers.h"
#include "ui/lists/list_detail.h"

#include <QPointer>

class Container;
class Loaded;
class ZdTable;

class MoneyScreen : public ListDetailScreen {
    Q_OBJECT
public:
    explicit MoneyScreen(Container &container, QWidget *parent = nullptr);

    Loaded *phoneLoaded() const { return listLoaded(); }
    Loaded *wideLoaded() const { return listLoaded(); }
    ZdTable *table() const { return table_; }
    // The tiles shown now, or null while the summary is not in.
    QWidget *tiles() const;

protected:
    QWidget *phoneView() override;
    QWidget *wideView() override;
    QWidget *wideList(bool full) override;
    // The tiles: only they differ by form besides the list.
    void aroundList() override;

private:
    QWidget *cards(const QList<FinanceRow> &rows);
    QWidget *tableOf(const QList<FinanceRow> &rows);
    void openProject(const QString &id);

    Container &c_;
    ReaderHandle<FinanceSummary> summary_;
    ReaderHandle<QList<FinanceRow>> list_;
    QWidget *phoneTiles_ = nullptr;
    QPointer<QWidget> wideTiles_;
    QPointer<QWidget> widePage_;
    QPointer<ZdTable> table_;
};
