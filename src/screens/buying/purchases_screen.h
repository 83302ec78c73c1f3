#pragma once
// The Buying branch: the company's purchase requests, the user's own or
// everyone's. Grouped by where they stand on phones; a filtered table on wide
// windows; at full width the table beside the request that is open.
#include "api/models/purchase.h"
#include "data/readers.h"
#include "screens/buying/buying_rules.h"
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
class QScrollArea;
class QVBoxLayout;

class PurchasesScreen : public Screen {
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
    // The request shown in the pane at full width, if any.
    std::optional<QString> openId() const;
    // Which request the pane shows, and whether it has left the table.
    const PaneChoice &paneChoice() const { return choice_; }

    ZdTable *table() const { return table_; }
    SplitView *splitView() const { return split_; }
    QWidget *phoneList() const;
    QWidget *kindPills() const { return kindPills_; }
    QWidget *wherePills() const { return wherePills_; }

private:
    void bindList();
    Loaded *makePhoneList();
    Loaded *makeTable();
    QWidget *tableOf(const QList<PurchaseCard> &rows);
    void onForm();
    void arrangeWide();
    void renderWide();
    void renderSubtitle();
    QWidget *phoneGroups();
    QList<PurchaseCard> filtered() const;
    QStringList filteredIds() const;
    QWidget *switcher();

    Container &c_;
    std::optional<QString> whose_;
    // The wide table's choices and layout: the table is drawn from them.
    Observable<QString> kind_;
    Observable<QString> where_{QStringLiteral("wait")};
    // The request the pane shows (as the choice decided), for the table's highlight.
    Observable<std::optional<QString>> open_;
    PaneChoice choice_;
    Observable<bool> full_{false};
    QString query_;
    ReaderHandle<QList<PurchaseCard>> list_;
    std::shared_ptr<Observable<QString>> ceo_;

    // Each list is another reader: its views are made anew in these holders.
    QWidget *phoneHolder_ = nullptr;
    QPointer<Loaded> phoneLoaded_;
    QPointer<QWidget> tableHolder_;
    QPointer<QWidget> phoneSwitcher_;
    QWidget *wideHost_ = nullptr;
    QVBoxLayout *wideHostLayout_ = nullptr;
    QPointer<Opener> opener_;
    QPointer<QScrollArea> wideScroll_;
    QPointer<QVBoxLayout> wideLayout_;
    QPointer<QWidget> wideSwitcher_, kindPills_, wherePills_;
    QPointer<Loaded> tableLoaded_;
    QPointer<ZdTable> table_;
    QPointer<SplitView> split_;
    std::optional<Form> handled_;
};
