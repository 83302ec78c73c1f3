#pragma once
// One purchase request in full: where it stands, what comes next, its items,
// facts, the project's money for those who may see it, its bills and its
// history; the foot bar and the More menu act on it. Shown as a page, a
// slide-over or the Buying list's pane.
#include "api/models/purchase.h"
#include "data/readers.h"
#include "ui/rows/status.h"
#include "ui/scaffold/screen.h"

#include <QPointer>

class Container;
class Loaded;
class ZdButton;

// The screen's lamp: the list's lamp with texts of its own for the first stops.
Lamp purchaseScreenLamp(const PurchaseDetail &request, bool mayApprove);
// The state card's headline and line.
QPair<QString, QString> purchaseStateTexts(const PurchaseDetail &request, bool mayApprove, const QString &ceo,
                                           const QString &me);
// "<who> <what>" of one history line.
QString purchaseEventText(const PurchaseEvent &event, const QString &me);

// The four stops of a request, drawn as dots with connectors, names and sub-lines.
class PurchaseStops : public QWidget {
    Q_OBJECT
public:
    PurchaseStops(const PurchaseDetail &request, const QString &ceo, bool mayApprove, QWidget *parent = nullptr);
    static int doneCount(const QString &status);
    // -1 when no stop is current (a received request).
    static int currentIndex(const QString &status);
    QStringList subLines() const { return subs_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString status_;
    QStringList subs_;
};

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
    void follow();
    void bindSecondary();
    void refreshChrome();
    QWidget *body();
    QWidget *buildFooter(const PurchaseDetail &request);
    void openMenu(const PurchaseDetail &request);

    Container &c_;
    QString id_;
    ReaderHandle<PurchaseDetail> purchase_;
    ReaderHandle<QList<PurchaseEvent>> events_;
    ReaderHandle<Project> project_;
    ReaderHandle<FinanceDetail> finance_;
    std::shared_ptr<CeoName> ceo_;
    QString boundProject_;
    bool boundFinance_ = false;
    quint64 chromeVersion_ = 0;
    QString chromeCeo_;
    quint64 extra_ = 0; // grows when a value outside the readers changes
    Loaded *loaded_ = nullptr;
    QPointer<QWidget> footer_;
    QPointer<QAbstractButton> more_;
};
