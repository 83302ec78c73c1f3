#pragma once
// A project's money: the client's PO, what the client paid and still owes,
// what the project spent, and the client's payments; the PO and payments are
// changed by those the server lets edit the money.
#include "api/models/numbers.h"
#include "api/models/project.h"
#include "data/reader.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class Container;
class QScrollArea;
class QVBoxLayout;
class Screen;

// "Received Mon 5 Jan", "Received", "Expected by Mon 5 Jan", "Not received yet".
QString paymentWhen(const Payment &payment, const QDateTime &now = QDateTime::currentDateTime());
struct PoChip {
    QString label, tone, icon;
};
PoChip poChip(const QString &poState);
// The margin's text colour: red when it begins with "-", else green.
bool marginIsLoss(const QString &margin);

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

private:
    void rebuild();
    QWidget *poCard(const FinanceDetail &f);
    QWidget *spentCard(const FinanceDetail &f);
    QWidget *payments(const FinanceDetail &f, bool table);

    Container &container_;
    QString projectId_;
    ReaderHandle<FinanceDetail> finance_;
    QVBoxLayout *layout_;
    QPointer<QWidget> content_;
    int builtFor_ = -1; // 1 two columns, 0 one
};

class ProjectMoneyScreen : public QWidget {
    Q_OBJECT
public:
    ProjectMoneyScreen(Container &container, const QString &projectId, QWidget *parent = nullptr);
    Screen *screen() const { return screen_; }
    MoneyTab *tab() const { return tab_; }

private:
    Container &container_;
    ReaderHandle<Project> project_;
    Screen *screen_ = nullptr;
    MoneyTab *tab_ = nullptr;
};
