#pragma once
// The company's quotations for clients in three views, Open, Approved and
// Rejected: cards on the phone, a table on wide windows and, at full width,
// the table beside the quotation that is open. The owner adds new ones here.
#include "api/models/quotation.h"
#include "data/readers.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/scaffold/screen.h"

#include <QPointer>
#include <optional>

class Container;
class Loaded;
class Opener;
class SplitView;
class ZdTable;
class QVBoxLayout;

// The list query of a view: "approved" and "rejected" by status, anything else the open ones.
QString quotationQuery(const QString &filter);

class QuotationsScreen : public Screen {
    Q_OBJECT
public:
    explicit QuotationsScreen(Container &container, QWidget *parent = nullptr);
    ~QuotationsScreen() override;

    QString filter() const { return quotationFilter_; }
    void setFilter(const QString &filter);
    // The quotation the pane shows at full width, if any.
    std::optional<QString> openId() const;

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
    QWidget *seg();
    QWidget *cards(const QList<QuotationCard> &list);
    QWidget *table(const QList<QuotationCard> &list);
    QWidget *empty() const;
    Loaded *tableLoaded();
    void refreshNewButton();

    Container &c_;
    QString quotationFilter_ = QStringLiteral("open");
    std::optional<QString> openQuotation_;
    ReaderHandle<QList<QuotationCard>> list_;
    quint64 extra_ = 0;

    QPointer<QWidget> phoneSeg_;
    Loaded *phoneLoaded_ = nullptr;
    QWidget *wideHost_ = nullptr;
    QPointer<Opener> opener_;
    QPointer<QWidget> wideSeg_;
    QPointer<Loaded> wideLoaded_;
    QPointer<ZdTable> table_;
    QPointer<SplitView> split_;
    bool full_ = false;
    bool arranged_ = false;
    std::optional<Form> handled_;
};
