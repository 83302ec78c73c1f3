#pragma once
// One person's numbers for the chosen period: tasks finished, on time and
// late, what is open now, their projects and their expenses. Without a person
// (or with one's own id) the signed-in user's own numbers.
#include "api/models/numbers.h"
#include "data/readers.h"
#include "core/shared_state.h"
#include "screens/stats/stats_rules.h"
#include "ui/scaffold/screen.h"

#include <QPointer>
#include <optional>

class Container;
class Loaded;

// The period chosen on the numbers screens: one value while any of them holds
// it, starting at "this_month" again once none does.
using StatsPeriod = Observable<QString>;
inline const StateKey<QString> kStatsPeriod{"stats.period", stats::thisMonth()};

class StatsScreen : public Screen {
    Q_OBJECT
public:
    explicit StatsScreen(Container &container, std::optional<QString> personId = std::nullopt,
                         QWidget *parent = nullptr);

    const std::optional<QString> &personId() const { return personId_; }
    bool isSelf() const;
    QString period() const { return period_->value(); }
    // The reader shown now.
    const ReaderHandle<PersonStats> &figures() const { return figures_; }
    // What the current form shows: the wide page has its own three columns.
    Loaded *loaded() const;
    // The period switch; hidden in a split view's pane.
    QWidget *periodSwitch() const;

    // The figures laid out: three columns when `across`, else one.
    static QWidget *numbers(const PersonStats &stats, bool across, bool self,
                            std::function<void(const QString &)> open);

private:
    void bind();
    Loaded *dataView(bool across);
    void drawSwitch();
    void showForm();
    void drawTitle();

    Container &c_;
    std::optional<QString> personId_;
    std::shared_ptr<StatsPeriod> period_;
    ReaderHandle<PersonStats> figures_;
    QString boundKey_;
    QWidget *switchBox_ = nullptr;
    // Each reader has a data view of its own in these holders.
    QWidget *loadedBox_ = nullptr;
    Loaded *loaded_ = nullptr;
    QWidget *wideSwitch_ = nullptr;
    QWidget *wideLoadedBox_ = nullptr;
    Loaded *wideLoaded_ = nullptr;
};

// The period switch of the numbers screens; a pick sets the shared period
// after the current event (the switch is rebuilt under its own click).
QWidget *periodSeg(const std::shared_ptr<StatsPeriod> &period);
