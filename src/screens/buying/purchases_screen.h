#pragma once
// The Buying branch: the company's purchase requests, the user's own or
// everyone's. Grouped by where they stand on phones; a filtered table on wide
// windows; at full width the table beside the request that is open.
#include "api/models/purchase.h"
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
class QScrollArea;
class QVBoxLayout;

using PurchaseListGroup = QPair<QString, QList<PurchaseCard>>;

// The requests by status in the fixed group order; empty groups left out.
QList<PurchaseListGroup> purchaseGroups(const QList<PurchaseCard> &list, const QString &ceoName, bool isOwner);
// The wide table's filters: kind ("" for all) then where ("wait", "back", "order",
// "way", "received", "rejected" or "all").
bool purchaseKindPasses(const PurchaseCard &p, const QString &kind);
bool purchaseWherePasses(const PurchaseCard &p, const QString &where);

class PurchasesScreen : public Screen {
    Q_OBJECT
public:
    explicit PurchasesScreen(Container &container, QWidget *parent = nullptr);
    ~PurchasesScreen() override;

    // "mine" or "all": the choice, or the default by ownership.
    QString whose() const;
    void setWhose(const QString &whose);
    QString kind() const { return kind_; }
    void setKind(const QString &kind);
    QString where() const { return where_; }
    void setWhere(const QString &where);
    // The request shown in the pane at full width, if any.
    std::optional<QString> openId() const;

    ZdTable *table() const { return table_; }
    SplitView *splitView() const { return split_; }
    QWidget *phoneList() const;
    QWidget *kindPills() const { return kindPills_; }
    QWidget *wherePills() const { return wherePills_; }

private:
    void bindList();
    void onForm();
    void arrangeWide();
    void renderWide();
    void renderSubtitle();
    QWidget *phoneGroups();
    QList<PurchaseCard> filtered() const;
    QWidget *switcher();

    Container &c_;
    std::optional<QString> whose_;
    QString kind_;
    QString where_ = QStringLiteral("wait");
    std::optional<QString> open_;
    QString query_;
    ReaderHandle<QList<PurchaseCard>> list_;
    std::shared_ptr<CeoName> ceo_;
    quint64 extra_ = 0;

    Loaded *phoneLoaded_ = nullptr;
    QPointer<QWidget> phoneSwitcher_;
    QWidget *wideHost_ = nullptr;
    QVBoxLayout *wideHostLayout_ = nullptr;
    QPointer<Opener> opener_;
    QPointer<QScrollArea> wideScroll_;
    QPointer<QVBoxLayout> wideLayout_;
    QPointer<QWidget> wideSwitcher_, kindPills_, wherePills_, tableBox_;
    QPointer<ZdTable> table_;
    QPointer<SplitView> split_;
    bool full_ = false;
    std::optional<Form> handled_;
};
