#pragma once
// Everyone's numbers for the chosen period: a list with an expenses card on
// phones, a table on wide windows, and at full width the table beside the
// chosen person's numbers.
#include "api/models/numbers.h"
#include "data/readers.h"
#include "screens/stats/stats_screen.h"
#include "ui/kit/loaded.h"
#include "ui/scaffold/screen.h"

#include <QPointer>
#include <optional>

class Container;
class Loaded;
class Opener;
class PaneList;
class SplitView;
class ZdTable;

class PeopleStatsScreen : public Screen {
    Q_OBJECT
public:
    explicit PeopleStatsScreen(Container &container, QWidget *parent = nullptr);
    ~PeopleStatsScreen() override;

    QString period() const { return period_->value(); }
    const ReaderHandle<PeopleStats> &figures() const { return figures_; }
    // The rows shown: everyone but the user, most tasks finished first.
    QList<StatsRow> rows() const;
    // The person in the detail pane at full width, if any.
    std::optional<QString> chosenId() const;

    Loaded *phoneLoaded() const { return phoneLoaded_; }
    Loaded *wideLoaded() const { return wideLoaded_; }
    ZdTable *table() const { return table_; }
    SplitView *splitView() const { return split_; }

private:
    void bind();
    void drawSwitches();
    void onForm();
    void arrangeWide();
    void renderWide();
    void renderDetail();
    QWidget *phoneBody(const PeopleStats &stats);
    QWidget *tableBody(const PeopleStats &stats);
    void makeWideLoaded();

    Container &c_;
    std::shared_ptr<StatsPeriod> period_;
    ReaderHandle<PeopleStats> figures_;
    QString boundPeriod_;
    // `_openPerson`: the id chosen in the split view; forgotten with the screen.
    std::optional<QString> openPerson_;
    // The person the table marks (chosenId(), empty for none).
    Observable<QString> chosen_;
    bool full_ = false;

    QWidget *phoneSwitch_ = nullptr;
    // Each period's reader has a data view of its own in these holders.
    QWidget *phoneBox_ = nullptr;
    Loaded *phoneLoaded_ = nullptr;
    QWidget *wideHost_ = nullptr;
    QPointer<QWidget> wideSwitch_;
    QPointer<QWidget> wideBox_;
    QPointer<Loaded> wideLoaded_;
    QPointer<PaneList> paneList_;
    QPointer<Opener> opener_;
    QPointer<ZdTable> table_;
    QPointer<SplitView> split_;
};
