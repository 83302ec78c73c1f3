#pragma once
// A project's money: the client's PO, what the client paid and still owes,
// what the project spent, and the client's payments; the PO and payments are
// changed by those the server lets edit the money.
#include "api/models/numbers.h"
#include "api/models/project.h"
#include "core/observable.h"
#include "data/reader.h"
#include "ui/scaffold/screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class Container;
class Loaded;

class MoneyTab : public QWidget {
    Q_OBJECT
public:
    MoneyTab(Container &container, const QString &projectId, QWidget *parent = nullptr);
    static constexpr int twoColumns = 860;

    QCoro::Task<void> editPo();
    QCoro::Task<void> addPoFile();
    QCoro::Task<void> editPayment(std::optional<Payment> payment);

protected:
    void resizeEvent(QResizeEvent *) override;

    Loaded *loaded() const { return loaded_; }

private:
    QWidget *build(const FinanceDetail &f);
    QWidget *poCard(const FinanceDetail &f);
    QWidget *spentCard(const FinanceDetail &f);
    QWidget *payments(const FinanceDetail &f, bool table);

    Container &container_;
    QString projectId_;
    ReaderHandle<FinanceDetail> finance_;
    QPointer<Loaded> loaded_;
    // Whether the content is wide enough for two columns: the layout the view is built for.
    Observable<bool> twoColumns_{false};
};

class ProjectMoneyScreen : public Screen {
    Q_OBJECT
public:
    ProjectMoneyScreen(Container &container, const QString &projectId, QWidget *parent = nullptr);
    MoneyTab *tab() const { return tab_; }

private:
    ProjectMoneyScreen(Container &container, const QString &projectId, MoneyTab *tab, QWidget *parent);
    static ScreenParams paramsOf(MoneyTab *tab);

    Container &container_;
    ReaderHandle<Project> project_;
    MoneyTab *tab_ = nullptr;
};
