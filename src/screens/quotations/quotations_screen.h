#pragma once
// The company's quotations for clients in three views, Open, Approved and
// Rejected: cards on the phone, a table on wide windows and, at full width,
// the table beside the quotation that is open. The owner adds new ones here.
#include "api/models/quotation.h"
#include "data/readers.h"
#include "screens/quotations/quotation_rules.h"
#include "ui/kit/loaded.h"
#include "ui/lists/pane_choice.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/scaffold/screen.h"

#include <QPointer>
#include <optional>

class Container;
class Opener;
class SplitView;
class ZdTable;
class QVBoxLayout;

class QuotationsScreen : public Screen {
    Q_OBJECT
public:
    explicit QuotationsScreen(Container &container, QWidget *parent = nullptr);
    ~QuotationsScreen() override;

    QString filter() const { return quotationFilter_; }
    void setFilter(const QString &filter);
    // The quotation the pane shows at full width, if any.
    std::optional<QString> openId() const;
    // Which quotation the pane shows, and whether it has left the list.
    const PaneChoice &paneChoice() const { return choice_; }

    ZdTable *table() const { return table_; }
    SplitView *splitView() const { return split_; }
    QWidget *phoneList() const;

    // The owner's form for a new quotation; completes when the form has closed.
    QCoro::Task<void> add();

private:
    void bindList();
    void onForm();
    void arrange();
    void renderPane();
    QStringList listedIds() const;
    QWidget *seg();
    QWidget *cards(const QList<QuotationCard> &list);
    QWidget *table(const QList<QuotationCard> &list);
    QWidget *empty() const;
    Loaded *phoneLoaded();
    Loaded *tableLoaded();
    void refreshNewButton();

    Container &c_;
    QString quotationFilter_ = QStringLiteral("open");
    // The open quotation (as the choice decided) and the layout: the table is drawn from them.
    Observable<std::optional<QString>> openQuotation_;
    PaneChoice choice_;
    Observable<bool> full_{false};
    ReaderHandle<QList<QuotationCard>> list_;

    QPointer<QWidget> phoneSeg_;
    // Each view is another reader: its list is made anew in this holder.
    QWidget *phoneHolder_ = nullptr;
    QPointer<Loaded> phoneLoaded_;
    QWidget *wideHost_ = nullptr;
    QPointer<Opener> opener_;
    QPointer<QWidget> wideSeg_;
    QPointer<QWidget> wideTable_;  // holds the table's Loaded
    QPointer<Loaded> wideLoaded_;
    QPointer<ZdTable> table_;
    QPointer<SplitView> split_;
    bool arranged_ = false;
    std::optional<Form> handled_;
};
