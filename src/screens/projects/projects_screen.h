#pragma once
// The Projects branch: running and closed projects as cards on phones and as
// a table on wide windows, the company's general work below the running ones,
// and for the owner the way to start a project and the figures of the orders.
#include "api/models/numbers.h"
#include "api/models/project.h"
#include "data/readers.h"
#include "ui/kit/loaded.h"
#include "ui/lists/list_detail.h"

#include <QPointer>
#include <optional>

class Container;
class Loaded;
class ZdTable;

class ProjectsScreen : public ListDetailScreen {
    Q_OBJECT
public:
    explicit ProjectsScreen(Container &container, QWidget *parent = nullptr);
    ~ProjectsScreen() override;

    // "active" (Running) or "closed".
    QString filter() const { return filter_; }
    void setFilter(const QString &filter);

    // The running list: active then on hold; absent while the active list has none.
    std::optional<QList<Project>> running() const;
    std::optional<QList<Project>> closed() const;

    ZdTable *table() const { return table_; }
    QWidget *phoneList() const;
    QWidget *generalRow() const { return general_; }
    QWidget *figures() const { return figures_; }
    QWidget *startButton() const { return start_; }
    QWidget *switcher() const { return switcher_; }

protected:
    QWidget *phoneView() override;
    QWidget *wideView() override;
    QWidget *wideList(bool full) override;
    void formEntered(Form form) override;
    void aroundList() override;

private:
    void bindWide();
    void makeLists();
    QWidget *emptyNote() const;
    QWidget *table(const QList<Project> &projects);
    QWidget *generalCard();
    QWidget *figuresCard();
    QList<Project> chosen() const;

    Container &c_;
    // The view's filter lives with the screen: a new screen starts on Running.
    QString filter_ = QStringLiteral("active");
    ReaderHandle<QList<Project>> active_, onHold_, closed_;
    ReaderHandle<Project> generalProject_;
    ReaderHandle<QList<FinanceRow>> finance_;
    ReaderHandle<FinanceSummary> summary_;

    QPointer<QWidget> widePage_;
    QWidget *phoneSwitcherBox_ = nullptr, *wideSwitcherBox_ = nullptr;
    QWidget *phoneGeneralBox_ = nullptr, *wideGeneralBox_ = nullptr;
    QWidget *figuresBox_ = nullptr, *startBox_ = nullptr;
    QPointer<QWidget> switcher_, general_, figures_, start_;
    QPointer<ZdTable> table_;
};
