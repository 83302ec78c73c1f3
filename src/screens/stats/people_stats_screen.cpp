/*
 * Lists people's figures for one shared period and swaps the reader when that period changes. The
 * period is an observable shared with other holders: its change redraws the switches and calls
 * bind, which takes a new reader and passes it to showList. The views, rows and listedIds all
 * filter and order through stats::sorted, so they agree on who is listed and where. A tap opens a
 * /stats/person/ path, the same prefix the detail pane is set up with, and recordScreen builds the
 * numbers for an id.
 */
#include "screens/stats/people_stats_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "screens/stats/stats_rules.h"
#include "screens/stats/stats_screen.h"
#include "ui/kit/holder.h"
#include "ui/kit/kit.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/window_size.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString &peopleStatsEmpty() {
    static const QString text = QStringLiteral("No employees yet. Share the company code from the People page.");
    return text;
}

const QString &peopleStatsNobody() {
    static const QString text = QStringLiteral("Choose a person on the left to see their numbers.");
    return text;
}

// A right-aligned figure of a fixed width: a column head in 12 px semibold
// muted type, else the figure in semibold, in the given colour (ink by default).
ZdText *cell(const QString &text, int width, ColorFn color = {}, bool head = false) {
    auto *t = new ZdText(text, head ? styles::tag() : styles::body(std::move(color), 600));
    // With no wrapping and a fixed width, a figure lines up under its head as long as both are
    // given the same width.
    t->setWrap(false);
    t->setAlignment(Qt::AlignRight);
    t->setFixedWidth(width);
    return t;
}

// The dates come from the answer itself, not from the chosen key, so the heading names the days
// these figures cover.
QString periodDays(const PeopleStats &s) { return fmt::day(s.dateFrom) + QStringLiteral(" to ") + fmt::day(s.dateTo); }

// One overdue task is enough for the danger colour; zero stays muted.
ColorFn lateColor(int overdue) { return overdue >= 1 ? role(&ZdColors::danger) : role(&ZdColors::muted); }

CellTextStyle peopleCellStyle(int weight, ColorFn color = {}) {
    CellTextStyle s;
    s.color = std::move(color);
    s.weight = weight;
    return s;
}

} // namespace

// The order matters: phoneSwitch_ exists before drawSwitches can write to it, and bind runs before
// enterForm because rows, listedIds and the views dereference figures_, which is null until then.
PeopleStatsScreen::PeopleStatsScreen(Container &container, QWidget *parent)
    : ListDetailScreen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("Everyone’s numbers");
              p.gap = gap::block;
              return p;
          }(),
          Pane{QStringLiteral("/stats/person/"), peopleStatsNobody(), QStringLiteral("touch_app"), 440, false}, parent),
      c_(container), period_(sharedState(container, kStatsPeriod)) {
    phoneSwitch_ = contentHolder();
    setChildren({phoneSwitch_, phoneSlot()});
    // The new key is not taken from the argument: bind reads it through period(), so the
    // observable must already hold the new value when it calls this.
    period_->onChange(this, [this](const QString &) {
        drawSwitches();
        bind();
    });
    bind();
    enterForm();
    drawSwitches();
}

PeopleStatsScreen::~PeopleStatsScreen() = default;

// Each period is a reader of its own with a data view of its own: the one
// before is let go, so a late answer for it never shows under the period
// chosen now.
void PeopleStatsScreen::bind() {
    // Choosing the period already bound, say "this_month" twice, keeps the reader and the figures
    // it has.
    if (figures_ && boundPeriod_ == period()) return;
    boundPeriod_ = period();
    // Taken before figures_ is replaced, since afterwards it is set in either case. It is false
    // only for the constructor's call, when there was no earlier list to choose from.
    const bool another = figures_ != nullptr;
    figures_ = peopleStatsProvider(c_, period());
    // Another period is the user's choice of list: the person chosen stays while
    // its rows hold them, else the first row's person shows.
    if (another) listChosen();
    // The rows leave out the signed-in user.
    showList(figures_, {LoadedSource::value(QStringLiteral("me"), c_.myIdProvider())});
}

// Each holder gets a switch of its own, because a widget can sit under one parent only.
// wideSwitch_ is null until wideList has run, and wideList fills it itself.
void PeopleStatsScreen::drawSwitches() {
    putInHolder(phoneSwitch_, periodSeg(period_), Qt::AlignLeft);
    if (wideSwitch_) putInHolder(wideSwitch_, periodSeg(period_), Qt::AlignLeft);
}

QList<StatsRow> PeopleStatsScreen::rows() const {
    // Here an empty list can mean either that the figures are not in or that nobody is listed;
    // listedIds tells the two apart.
    if (!figures_->value()) return {};
    return stats::sorted(*figures_->value(), c_.myIdProvider().value());
}

std::optional<QStringList> PeopleStatsScreen::listedIds() const {
    // No value means the figures are not known yet, while an empty list means they are in and hold
    // nobody but the user.
    if (!figures_->value()) return std::nullopt;
    QStringList ids;
    for (const StatsRow &r : rows()) ids << r.user.id;
    return ids;
}

QWidget *PeopleStatsScreen::recordScreen(const QString &id) { return new StatsScreen(c_, id); }

// ---- phone ----------------------------------------------------------------

QWidget *PeopleStatsScreen::phoneView() {
    // Needs the figures to be in, as wideView does: the value is dereferenced unchecked.
    const PeopleStats &stats = *figures_->value();
    const QList<StatsRow> list = stats::sorted(stats, c_.myIdProvider().value());
    // Tested after sorting, which drops the signed-in user, so a company where they are the only
    // person gets the note too.
    if (list.isEmpty()) return new EmptyNote(peopleStatsEmpty());

    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    // The same side margins as the rows below, and the same widths of 44, 56 and 60, keep the
    // heads above their figures; change them together.
    headRow->setContentsMargins(gap::block, 0, gap::block, 0);
    headRow->setSpacing(0);
    auto *days = new ZdText(periodDays(stats), styles::tag());
    days->setWrap(false);
    // Stretches as the name column does in each row, which pushes the three heads to the right.
    headRow->addWidget(days, 1);
    headRow->addWidget(cell(QStringLiteral("Done"), 44, {}, true));
    headRow->addWidget(cell(QStringLiteral("On time"), 56, {}, true));
    headRow->addWidget(cell(QStringLiteral("Late now"), 60, {}, true));

    QPointer<PeopleStatsScreen> self(this);
    QList<QWidget *> rows, money;
    for (const StatsRow &r : list) {
        auto *row = new ZdTappable;
        row->setObjectName(QStringLiteral("personRow"));
        auto *lay = new QHBoxLayout(row);
        lay->setContentsMargins(gap::block, gap::group, gap::block, gap::group);
        lay->setSpacing(0);
        lay->addWidget(Avatar::of(r.user, 32), 0, Qt::AlignVCenter);
        lay->addSpacing(gap::group);
        auto *name = new ZdText(fmt::firstName(r.user.fullName), styles::rowTitle());
        name->setWrap(false);
        auto *jobs = new ZdText(stats::jobs(r.projects), styles::caption());
        jobs->setWrap(false);
        lay->addWidget(new Col(gap::hair, {name, jobs}), 1, Qt::AlignVCenter);
        lay->addWidget(cell(QString::number(r.tasksFinished), 44));
        lay->addWidget(cell(stats::shareText(r.onTime, r.late), 56));
        lay->addWidget(cell(QString::number(r.overdueNow), 60, lateColor(r.overdueNow)));
        // Built now and copied into the handler, because `r` does not last until the tap.
        const QString path = routes::pathWith(QStringLiteral("/stats/person/"), r.user.id);
        row->setOnTap([self, path] {
            if (self) openPath(self, path);
        });
        rows << row;
        // Collected in the same pass, so the expenses card names people in the order of the list
        // above it.
        money << new Kv(fmt::firstName(r.user.fullName), fmt::money(r.expensesClaimed));
    }
    return new Col(gap::section, {new Col(gap::item, {head, new ListCard(rows)}),
                                  new Col(gap::row, {new SectionTitle(QStringLiteral("Expenses in this period")),
                                                     new ZdCard(new Col(gap::row, money))})});
}

// ---- wide and full --------------------------------------------------------

QWidget *PeopleStatsScreen::wideList(bool) {
    // Built on first use and then kept, with the switch in place at once, since earlier calls of
    // drawSwitches had no wideSwitch_ to fill. The flag for full width is ignored.
    if (!paneList_) {
        wideSwitch_ = contentHolder();
        putInHolder(wideSwitch_, periodSeg(period_), Qt::AlignLeft);
        paneList_ = new PaneList({wideSwitch_, wideSlot()}, gap::block);
    }
    return paneList_;
}

QWidget *PeopleStatsScreen::wideView() {
    const PeopleStats &stats = *figures_->value();
    const QList<StatsRow> list = stats::sorted(stats, c_.myIdProvider().value());
    if (list.isEmpty()) return new EmptyNote(peopleStatsEmpty());
    // The person open in the detail pane, if there is one; their row is marked as selected and its
    // name set at weight 600 instead of 500.
    const std::optional<QString> chosen = openId();
    QPointer<PeopleStatsScreen> self(this);
    QList<TRow> out;
    for (const StatsRow &r : list) {
        const bool selected = chosen && *chosen == r.user.id;
        CellTwoStyle who;
        who.left = Avatar::of(r.user, 32);
        who.weight = selected ? 600 : 500;
        TRow row;
        row.record = QStringLiteral("person:") + r.user.id;
        row.cells = {cellTwo(fmt::firstName(r.user.fullName), stats::jobs(r.projects), who),
                     cellText(QString::number(r.tasksFinished), peopleCellStyle(600)),
                     cellText(stats::shareText(r.onTime, r.late), peopleCellStyle(500)),
                     cellText(QString::number(r.overdueNow), peopleCellStyle(600, lateColor(r.overdueNow))),
                     cellText(fmt::money(r.expensesClaimed), peopleCellStyle(500))};
        const QString path = routes::pathWith(QStringLiteral("/stats/person/"), r.user.id);
        row.onTap = [self, path] {
            // table_ is read when the tap comes, so it does not matter that it is set only after
            // this loop. The path is opened from the table, and both it and the screen must still
            // exist.
            if (self && self->table_) openPath(self->table_, path);
        };
        row.selected = selected;
        row.height = 60;
        out << row;
    }
    // Five columns in the order of row.cells; the first has the period's days as its head.
    auto *table = new ZdTable({TCol{periodDays(stats), std::nullopt}, TCol{QStringLiteral("Done"), 70, true},
                               TCol{QStringLiteral("On time"), 80, true}, TCol{QStringLiteral("Late now"), 80, true},
                               TCol{QStringLiteral("Expenses"), 110, true}},
                              out, 200);
    table_ = table;
    return table;
}
