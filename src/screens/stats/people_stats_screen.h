#pragma once
// Everyone's numbers for the chosen period: a list with an expenses card on
// phones, a table on wide windows, and at full width the table beside the
// chosen person's numbers.
#include "api/models/numbers.h"
#include "data/readers.h"
#include "screens/stats/stats_screen.h"
#include "ui/kit/loaded.h"
#include "ui/lists/list_detail.h"

#include <QPointer>
#include <optional>

class Container;
class Loaded;
class ZdTable;

class PeopleStatsScreen : public ListDetailScreen {
    Q_OBJECT
public:
    explicit PeopleStatsScreen(Container &container, QWidget *parent = nullptr);
    ~PeopleStatsScreen() override;

    QString period() const { return period_->value(); }
    const ReaderHandle<PeopleStats> &figures() const { return figures_; }
    // The rows shown: everyone but the user, most tasks finished first.
    QList<StatsRow> rows() const;
    // The person in the detail pane at full width, if any.
    std::optional<QString> chosenId() const { return openId(); }

    Loaded *phoneLoaded() const { return listLoaded(); }
    Loaded *wideLoaded() const { return listLoaded(); }
    ZdTable *table() const { return table_; }

protected:
    std::optional<QStringList> listedIds() const override;
    QWidget *recordScreen(const QString &id) override;
    QWidget *phoneView() override;
    QWidget *wideView() override;
    QWidget *wideList(bool full) override;

private:
    void bind();
    void drawSwitches();

    Container &c_;
    std::shared_ptr<StatsPeriod> period_;
    ReaderHandle<PeopleStats> figures_;
    QString boundPeriod_;

    QWidget *phoneSwitch_ = nullptr;
    QPointer<QWidget> wideSwitch_;
    QPointer<QWidget> paneList_;
    QPointer<ZdTable> table_;
};
