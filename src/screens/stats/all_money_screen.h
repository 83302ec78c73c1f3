#pragma once
// The money of every project at once: the company's totals as tiles, then a
// card per project on phones or a table row per project on wide windows.
#include "api/models/numbers.h"
#include "data/readers.h"
#include "ui/scaffold/screen.h"

#include <QPointer>

class Container;
class Loaded;
class ZdTable;

class MoneyScreen : public Screen {
    Q_OBJECT
public:
    explicit MoneyScreen(Container &container, QWidget *parent = nullptr);

    Loaded *phoneLoaded() const { return phoneLoaded_; }
    Loaded *wideLoaded() const { return wideLoaded_; }
    ZdTable *table() const { return table_; }
    // The tiles shown now, or null while the summary is not in.
    QWidget *tiles() const;

private:
    void drawTiles();
    void onForm();
    QWidget *cards(const QList<FinanceRow> &rows);
    QWidget *tableOf(const QList<FinanceRow> &rows);
    void openProject(const QString &id);

    Container &c_;
    ReaderHandle<FinanceSummary> summary_;
    ReaderHandle<QList<FinanceRow>> list_;
    QWidget *phoneTiles_ = nullptr;
    Loaded *phoneLoaded_ = nullptr;
    QPointer<QWidget> wideTiles_;
    QPointer<Loaded> wideLoaded_;
    QPointer<ZdTable> table_;
};
