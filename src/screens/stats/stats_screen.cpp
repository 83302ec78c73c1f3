/*
 * Lays out one person's figures and keeps them tied to the right reader. The screen keeps two sets
 * of holders, one for the single column and one for the wide page, and bind fills both from the
 * same reader, so changing form needs no new read. A change of period or of the signed-in user
 * comes back through bind, which does nothing while the person and period are the same. The card
 * helpers only turn a PersonStats into widgets and hold no state. The holders must exist before
 * drawSwitch and bind run, and bind must have set figures_ before drawTitle reads it.
 */
#include "screens/stats/stats_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "screens/stats/stats_rules.h"
#include "ui/kit/layout.h"
#include "ui/kit/holder.h"
#include "ui/kit/kit.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/cols.h"
#include "ui/lists/split_view.h"
#include "ui/router/router_table.h"

#include <QVBoxLayout>

namespace {

QWidget *statsSection(const QString &title, QWidget *card) {
    return new Col(gap::row, {new SectionTitle(title), card});
}

QString statsCount(int n) { return QString::number(n); }

// The share is a whole percentage that may be absent: 75 gives a bar of 0.75, and no share gives
// an empty bar. Dividing by 100.0 matters, as 75 / 100 in whole numbers would be 0.
QWidget *onTimeCard(const PersonStats &s) {
    const std::optional<int> share = stats::onTimeShare(s.onTime, s.late);
    auto *bar = new Bar(share ? *share / 100.0 : 0.0);
    return new ZdCard(
        new Col(gap::row, {new Kv(QStringLiteral("Finished on time"), stats::shareText(s.onTime, s.late), {}, true),
                           bar, new Muted(stats::sentBackLine(s.sentBack))}));
}

QWidget *rightNowCard(const PersonStats &s) {
    // The late row gets the danger colour and its emphasis together, from one overdue task on; at
    // zero it looks like the other rows.
    const bool late = s.overdueNow >= 1;
    return statsSection(QStringLiteral("Right now"),
                        new ZdCard(new Col(gap::row, {new Kv(QStringLiteral("Open"), statsCount(s.openNow)),
                                                      new Kv(QStringLiteral("Late"), statsCount(s.overdueNow),
                                                             late ? role(&ZdColors::danger) : ColorFn{}, late),
                                                      new Kv(QStringLiteral("On hold"), statsCount(s.onHoldNow)),
                                                      new Kv(QStringLiteral("Waiting for approval"),
                                                             statsCount(s.waitingApprovalNow))})));
}

QWidget *projectsCard(const PersonStats &s, bool self, const std::function<void(const QString &)> &open) {
    // No projects means no card at all, not an empty one. The null goes straight into the lists
    // that numbers hands to Cols or Col, so those must go on accepting null entries.
    if (s.projects.isEmpty()) return nullptr;
    QList<QWidget *> rows;
    for (const StatsProject &p : s.projects) {
        RowOptions o;
        o.subtitle = stats::jobLabel(p.job);
        // Copied out of the loop's project because the dot asks for its colour when it paints,
        // long after p is gone. Taking the theme's colours as an argument lets the dot follow a
        // theme change.
        const QString color = p.color;
        o.leading = new Dot([color](const ZdColors &z) { return hexColor(color, z.primary); }, 10);
        const QString path = routes::pathWith(QStringLiteral("/project/"), p.id);
        // Both values are captured by copy, since the row outlives this call. An empty open is
        // allowed and makes the tap do nothing; calling an empty std::function would throw.
        o.onTap = [open, path] {
            if (open) open(path);
        };
        o.chevron = true;
        rows << new ZdRow(p.name, o);
    }
    return statsSection(self ? QStringLiteral("My projects") : QStringLiteral("Projects"), new ListCard(rows));
}

QWidget *expensesCard(const PersonStats &s, bool self) {
    const bool waiting = !fmt::isZero(s.expensesWaiting);
    return statsSection(self ? QStringLiteral("My expenses") : QStringLiteral("Expenses"),
                        new ZdCard(new Col(gap::row, {new Kv(QStringLiteral("Claimed"), fmt::money(s.expensesClaimed)),
                                                      new Kv(QStringLiteral("Paid back"), fmt::money(s.expensesPaid),
                                                             role(&ZdColors::ok)),
                                                      new Kv(QStringLiteral("Waiting"), fmt::money(s.expensesWaiting),
                                                             waiting ? role(&ZdColors::warn) : ColorFn{}, waiting)})));
}

} // namespace

QWidget *periodSeg(const std::shared_ptr<StatsPeriod> &period) {
    QList<PillItem> items;
    for (const auto &[key, label] : stats::periods()) items.append({key, label});
    // The switch holds the period only weakly, so it does not keep the shared value alive by
    // itself. A pick that is still queued when the last holder has gone finds nothing to lock and
    // is dropped.
    std::weak_ptr<StatsPeriod> weak = period;
    auto *seg = new Seg(items, period->value(), [weak](const QString &v) {
        // The switch is rebuilt when the period changes: not under its own click.
        QMetaObject::invokeMethod(
            qApp,
            [weak, v] {
                if (auto p = weak.lock()) p->set(v);
            },
            Qt::QueuedConnection);
    });
    seg->setObjectName(QStringLiteral("periodSwitch"));
    return seg;
}

QWidget *StatsScreen::numbers(const PersonStats &s, bool across, bool self, std::function<void(const QString &)> open) {
    // A tile is coloured only when its count is at least 1: with 3 on time and 0 late, the first
    // is green and the second stays plain.
    auto *tiles = new Tiles({Tile{statsCount(s.tasksFinished), QStringLiteral("Tasks finished"), std::nullopt},
                             Tile{statsCount(s.onTime), QStringLiteral("On time"),
                                  s.onTime >= 1 ? std::optional<QString>(QStringLiteral("green")) : std::nullopt},
                             Tile{statsCount(s.late), QStringLiteral("Late"),
                                  s.late >= 1 ? std::optional<QString>(QStringLiteral("red")) : std::nullopt}});
    QWidget *onTime = onTimeCard(s);
    QWidget *now = rightNowCard(s);
    QWidget *projects = projectsCard(s, self, open);
    QWidget *expenses = expensesCard(s, self);
    // The cards are built once above and go into exactly one of the two layouts, because a widget
    // has a single parent. Across, the tiles share a column with the on-time card, the current
    // work with the projects, and the expenses stand alone.
    if (across)
        return new Cols({ColSpec{{tiles, onTime}, std::nullopt, gap::block},
                         ColSpec{{now, projects}, std::nullopt, gap::block},
                         ColSpec{{expenses}, std::nullopt, gap::block}},
                        gap::block, 250);
    return new Col(gap::section, {tiles, onTime, now, projects, expenses});
}

// An empty id is turned into no id here, so the rest of the class has one form to test for "no
// person given". The wide body is made inside the parameters because the base class is constructed
// before any member of this one.
StatsScreen::StatsScreen(Container &container, std::optional<QString> personId, QWidget *parent)
    : Screen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("Numbers");
              p.gap = gap::block;
              p.wideBody = contentHolder();
              return p;
          }(),
          parent),
      c_(container), personId_(personId && !personId->isEmpty() ? personId : std::nullopt),
      period_(sharedState(container, kStatsPeriod)) {
    switchBox_ = contentHolder();
    wideSwitch_ = contentHolder();
    loadedBox_ = contentHolder();
    wideLoadedBox_ = contentHolder();
    params().wideBody->layout()->addWidget(new PaneList({wideSwitch_, wideLoadedBox_}, gap::block));
    setChildren({switchBox_, loadedBox_});
    period_->onChange(this, [this](const QString &) {
        drawSwitch();
        bind();
    });
    // bind returns early when the key stays the same, so the title is drawn here in either case.
    c_.myIdProvider().onChange(this, [this](const QString &) {
        bind();
        drawTitle();
    });
    connect(this, &Screen::formChanged, this, [this] { showForm(); });
    drawSwitch();
    bind();
    showForm();
}

bool StatsScreen::isSelf() const { return !personId_ || *personId_ == c_.myIdProvider().value(); }

// Another person or period is another reader with a data view of its own;
// the one before is let go, so a late answer for it shows nowhere.
void StatsScreen::bind() {
    const bool self = isSelf();
    // One's own numbers use "me" whether they were opened without an id or with one's own.
    // Otherwise the key is, say, "p7", the separator character 0x1f and "this_month"; the
    // separator keeps id and period from running together.
    const QString key = (self ? QStringLiteral("me") : *personId_) + QChar(0x1f) + period();
    if (figures_ && key == boundKey_) return;
    boundKey_ = key;
    // Must come before figures_ is assigned, while it still points at the old reader. Only the
    // connections to this screen are cut; other listeners of that reader keep theirs.
    if (figures_) disconnect(figures_.get(), nullptr, this, nullptr);
    figures_ = self ? myStatsProvider(c_, period()) : personStatsProvider(c_, *personId_, period());
    connect(figures_.get(), &ReaderBase::changed, this, &StatsScreen::drawTitle);
    putInHolder(loadedBox_, loaded_ = dataView(false));
    putInHolder(wideLoadedBox_, wideLoaded_ = dataView(true));
    drawTitle();
}

// Makes a view over the current figures_, so bind must set the reader first. The builder can run
// again on later data, which is why it holds the screen through a QPointer and checks it, both
// when building and when a row is tapped.
Loaded *StatsScreen::dataView(bool across) {
    QPointer<StatsScreen> self(this);
    auto build = [self, across](const PersonStats &s) -> QWidget * {
        if (!self) return nullptr;
        return numbers(s, across, self->isSelf(), [self](const QString &path) {
            if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(path);
        });
    };
    // Whose numbers they are ("My projects") follows the signed-in user.
    return loadedOver<PersonStats>(figures_, build, retryOf(figures_),
                                   {LoadedSource::value(QStringLiteral("me"), c_.myIdProvider())});
}

Loaded *StatsScreen::loaded() const { return form() == Form::widePage ? wideLoaded_ : loaded_; }

QWidget *StatsScreen::periodSwitch() const { return form() == Form::widePage ? wideSwitch_ : switchBox_; }

// Two switches are made over one shared period because each holder needs a widget of its own. Both
// are redrawn together so that they show the same pick.
void StatsScreen::drawSwitch() {
    putInHolder(switchBox_, periodSeg(period_), Qt::AlignLeft);
    putInHolder(wideSwitch_, periodSeg(period_), Qt::AlignLeft);
}

void StatsScreen::showForm() {
    // In a split view's pane the list beside has the switch.
    switchBox_->setVisible(form() != Form::pane);
}

// Runs on each change the reader reports. Until there is a value the title is made without a name,
// and setTitle is called only when the text really differs.
void StatsScreen::drawTitle() {
    const std::optional<PersonStats> &v = figures_->value();
    const QString text = stats::title(isSelf(), v ? std::optional<QString>(v->user.fullName) : std::nullopt);
    if (text != params().title) setTitle(text);
}
