#pragma once
// One purchase request in full: where it stands, what comes next, its items,
// facts, the project's money for those who may see it, its bills and its
// history; the foot bar and the More menu act on it. Shown as a page, a
// slide-over or the Buying list's pane.
#include "api/models/purchase.h"
#include "data/readers.h"
#include "screens/buying/buying_rules.h"
#include "ui/kit/attempt.h"
#include "ui/scaffold/screen.h"

#include <QPointer>
#include <optional>

class Container;
class Loaded;
class ZdButton;

class PurchaseScreen : public Screen {
    Q_OBJECT
public:
    PurchaseScreen(Container &container, QString id, QWidget *parent = nullptr);
    ~PurchaseScreen() override;

    QString purchaseId() const { return id_; }
    Loaded *loaded() const { return loaded_; }
    // The foot bar's buttons, left to right; empty when there is no foot bar.
    QList<ZdButton *> footButtons() const;
    QAbstractButton *moreButton() const { return more_; }

private:
    void bindSecondary();
    void refreshChrome();
    QWidget *body();
    QWidget *buildFooter(const PurchaseDetail &request);
    void openMenu(const PurchaseDetail &request);
    // After a lost answer: whether the request, read again, shows the move done.
    Settle settleOf(const QString &action) const;

    Container &c_;
    QString id_;
    ReaderHandle<PurchaseDetail> purchase_;
    ReaderHandle<QList<PurchaseEvent>> events_;
    ReaderHandle<Project> project_;
    ReaderHandle<FinanceDetail> finance_;
    std::shared_ptr<Observable<QString>> ceo_;
    QString boundProject_;
    bool boundFinance_ = false;
    // What the foot bar and More were last made from: they change only with it.
    struct ChromeMark {
        quint64 request = 0;
        QString ceo, me;
        bool owner = false;
        bool operator==(const ChromeMark &) const = default;
    };
    std::optional<ChromeMark> chromeMark_;
    Loaded *loaded_ = nullptr;
    QPointer<QWidget> footer_;
    QPointer<QAbstractButton> more_;
};
