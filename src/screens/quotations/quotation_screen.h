#pragma once
// One quotation for a client: its state, the PDF revisions, what the client
// wants, the project started from it and the work done for it, with the
// moves the server allows in the foot bar. A slide-over, or the quotation
// list's pane at full width.
#include "api/models/quotation.h"
#include "api/models/task.h"
#include "core/create_key.h"
#include "data/readers.h"
#include "ui/kit/attempt.h"
#include "ui/scaffold/screen.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <optional>

class Container;
class Loaded;
class ZdButton;

class QuotationScreen : public Screen {
    Q_OBJECT
public:
    QuotationScreen(Container &container, QString id, QWidget *parent = nullptr);
    ~QuotationScreen() override;

    QString quotationId() const { return id_; }
    Loaded *loaded() const { return loaded_; }
    // The foot bar's buttons, left to right (the pair's two included).
    QList<ZdButton *> footButtons() const;
    QList<QWidget *> headerActions() const { return actions_; }

    // The writes; each completes when its prompt and request are over.
    QCoro::Task<void> act(QString action, QJsonObject body, std::optional<QString> done);
    QCoro::Task<void> edit();
    QCoro::Task<void> upload();
    QCoro::Task<void> remove();
    QCoro::Task<void> askRework();
    QCoro::Task<void> askReject();
    // POST /quotations/<id>/<action>/ and the keys, without a prompt or a snack bar.
    QCoro::Task<void> post(QString action, QJsonObject body);

private:
    // After a lost answer: whether the quotation, read again, shows the move done.
    Settle settleOf(const QString &action) const;
    QWidget *body(const QuotationDetail &q);
    QWidget *footer(const QuotationDetail &q);
    void refreshChrome();
    void bindTasks();

    Container &c_;
    QString id_;
    ReaderHandle<QuotationDetail> quotation_;
    ReaderHandle<QList<TaskCard>> tasks_;
    Loaded *loaded_ = nullptr;
    quint64 chromeVersion_ = 0;
    QPointer<QWidget> footer_;
    QList<QWidget *> actions_;
    CreateKey fileKey_; // a PDF goes once, however often a lost answer is sent again
};
