#pragma once
// The Buying branch: the company's purchase requests, the user's own or
// everyone's. Grouped by where they stand on phones; a filtered table on wide
// windows; at full width the table beside the request that is open.
#include "api/models/purchase.h"
#include "data/readers.h"
#include "screens/buying/buying_rules.h"
#include "ui/kit/loaded.h"
#include "ui/lists/list_detail.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"

#include <QPointer>
#include <optional>

class Container;
class ZdTable;
class QScrollArea;

class PurchasesScreen : public ListDetailScreen {
    Q_OBJECT
public:
    explicit PurchasesScreen(Container &container, QWidget *parent = nullptr);
    ~PurchasesScreen() override;

    // "mine" or "all": the choice, or the default by ownership.
    QString whose() const;
    void setWhose(const QString &whose);
    QString kind() const { return kind_.value(); }
    void setKind(const QString &kind);
    QString where() const { return where_.value(); }
    void setWhere(const QString &where);

    ZdTable *table() const { return table_; }
    QWidget *phoneList() const;
    QWidget *kindPills() const { return kindPills_; }
    QWidget *wherePills() const { return wherePills_; }

protected:
    std::optional<QStringList> listedIds() const override;
    std::optional<QString> nameOf(const QString &id) const override;
    QWidget *recordScreen(const QString &id) override;
    void readAgain(const QString &id) override;
    QWidget *phoneView() override;
    QWidget *wideView() override;
    QWidget *wideList(bool full) override;
    void formEntered(Form form) override;
    void aroundList() override;

private:
    void bindList();
    QWidget *tableOf(const QList<PurchaseCard> &rows);
    void renderSubtitle();
    QList<PurchaseCard> filtered() const;
    QWidget *switcher();

    Container &c_;
    std::optional<QString> whose_;
    // The wide table's choices: the table is drawn from them.
    Observable<QString> kind_;
    Observable<QString> where_{QStringLiteral("wait")};
    PurchaseList listed_ = PurchaseList::everyone;
    ReaderHandle<QList<PurchaseCard>> list_;
    std::shared_ptr<Observable<QString>> ceo_;

    QPointer<QWidget> phoneSwitcher_;
    QPointer<QScrollArea> wideScroll_;
    QPointer<QWidget> wideSwitcher_, kindPills_, wherePills_;
    QPointer<ZdTable> table_;
};
