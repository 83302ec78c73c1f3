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
    t->setWrap(false);
    t->setAlignment(Qt::AlignRight);
    t->setFixedWidth(width);
    return t;
}

QString periodDays(const PeopleStats &s) { return fmt::day(s.dateFrom) + QStringLiteral(" to ") + fmt::day(s.dateTo); }

ColorFn lateColor(int overdue) { return overdue >= 1 ? role(&ZdColors::danger) : role(&ZdColors::muted); }

CellTextStyle peopleCellStyle(int weight, ColorFn color = {}) {
    CellTextStyle s;
    s.color = std::move(color);
    s.weight = weight;
    return s;
}

} // namespace

PeopleStatsScreen::PeopleStatsScreen(Container &container, QWidget *parent)
    : Screen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("Everyone’s numbers");
              p.gap = gap::block;
              p.wideBody = contentHolder();
              return p;
          }(),
          parent),
      c_(container), period_(sharedState(container, kStatsPeriod)) {
    wideHost_ = params().wideBody;
    phoneSwitch_ = contentHolder();
    phoneBox_ = contentHolder();
    setChildren({phoneSwitch_, phoneBox_});
    period_->onChange(this, [this](const QString &) {
        drawSwitches();
        bind();
    });
    c_.myIdProvider().onChange(this, [this](const QString &) { renderWide(); });
    connect(this, &Screen::formChanged, this, [this] { onForm(); });
    bind();
    onForm();
    drawSwitches();
}

PeopleStatsScreen::~PeopleStatsScreen() = default;

// Each period is a reader of its own with data views of its own: the one
// before is let go, so a late answer for it never shows under the period
// chosen now.
void PeopleStatsScreen::bind() {
    if (figures_ && boundPeriod_ == period()) return;
    boundPeriod_ = period();
    if (figures_) disconnect(figures_.get(), nullptr, this, nullptr);
    figures_ = peopleStatsProvider(c_, period());
    // Before the views follow the reader: the chosen row is in place when they build.
    connect(figures_.get(), &ReaderBase::changed, this, &PeopleStatsScreen::renderWide);
    QPointer<PeopleStatsScreen> self(this);
    // The rows leave out the signed-in user.
    phoneLoaded_ = loadedOver<PeopleStats>(
        figures_, [self](const PeopleStats &s) { return self ? self->phoneBody(s) : nullptr; }, retryOf(figures_),
        {LoadedSource::value(QStringLiteral("me"), c_.myIdProvider())});
    putInHolder(phoneBox_, phoneLoaded_);
    if (wideBox_) makeWideLoaded();
    renderWide();
}

void PeopleStatsScreen::makeWideLoaded() {
    QPointer<PeopleStatsScreen> self(this);
    wideLoaded_ = loadedOver<PeopleStats>(
        figures_, [self](const PeopleStats &s) { return self ? self->tableBody(s) : nullptr; }, retryOf(figures_),
        {LoadedSource::value(QStringLiteral("me"), c_.myIdProvider()), LoadedSource::value(QStringLiteral("chosen"), chosen_)});
    putInHolder(wideBox_, wideLoaded_);
}

void PeopleStatsScreen::drawSwitches() {
    putInHolder(phoneSwitch_, periodSeg(period_), Qt::AlignLeft);
    if (wideSwitch_) putInHolder(wideSwitch_, periodSeg(period_), Qt::AlignLeft);
}

QList<StatsRow> PeopleStatsScreen::rows() const {
    if (!figures_->value()) return {};
    return stats::sorted(*figures_->value(), c_.myIdProvider().value());
}

std::optional<QString> PeopleStatsScreen::chosenId() const {
    if (!full_ || form() == Form::phone) return std::nullopt;
    const QList<StatsRow> list = rows();
    if (openPerson_)
        for (const StatsRow &r : list)
            if (r.user.id == *openPerson_) return openPerson_;
    if (!list.isEmpty()) return list.first().user.id;
    return std::nullopt;
}

// ---- phone ----------------------------------------------------------------

QWidget *PeopleStatsScreen::phoneBody(const PeopleStats &stats) {
    const QList<StatsRow> list = stats::sorted(stats, c_.myIdProvider().value());
    if (list.isEmpty()) return new EmptyNote(peopleStatsEmpty());

    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(gap::block, 0, gap::block, 0);
    headRow->setSpacing(0);
    auto *days = new ZdText(periodDays(stats), styles::tag());
    days->setWrap(false);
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
        const QString path = routes::pathWith(QStringLiteral("/stats/person/"), r.user.id);
        row->setOnTap([self, path] {
            if (self) openPath(self, path);
        });
        rows << row;
        money << new Kv(fmt::firstName(r.user.fullName), fmt::money(r.expensesClaimed));
    }
    return new Col(gap::section, {new Col(gap::item, {head, new ListCard(rows)}),
                        new Col(gap::row, {new SectionTitle(QStringLiteral("Expenses in this period")),
                                     new ZdCard(new Col(gap::row, money))})});
}

// ---- wide and full --------------------------------------------------------

void PeopleStatsScreen::onForm() {
    if (form() == Form::phone) {
        openPerson_.reset();
        return;
    }
    arrangeWide();
}

void PeopleStatsScreen::arrangeWide() {
    if (!opener_) {
        QPointer<PeopleStatsScreen> self(this);
        wideSwitch_ = contentHolder();
        putInHolder(wideSwitch_, periodSeg(period_), Qt::AlignLeft);
        wideBox_ = contentHolder();
        makeWideLoaded();
        paneList_ = new PaneList({wideSwitch_, wideBox_}, gap::block);
        opener_ = new Opener([self](const QString &path) {
            if (!self || !self->full_) return false;
            const std::optional<QString> id = idIn(path, QStringLiteral("/stats/person/"));
            if (!id) return false;
            self->openPerson_ = *id;
            self->renderWide();
            return true;
        });
        opener_->setContent(paneList_);
        connect(WindowSize::of(this), &WindowSize::classChanged, this, [this] {
            if (form() != Form::phone) arrangeWide();
        });
    }
    const bool full = WideContext::isFull(this);
    const bool changed = full != full_ || (full && !split_) || (!full && opener_->parentWidget() != wideHost_);
    full_ = full;
    if (changed) {
        auto *lay = static_cast<QVBoxLayout *>(wideHost_->layout());
        opener_->setParent(nullptr);
        if (split_) {
            split_->deleteLater();
            split_ = nullptr;
        }
        if (full) {
            split_ = new SplitView(opener_, new NothingOpen(peopleStatsNobody(), QStringLiteral("touch_app")), 440);
            lay->addWidget(split_);
        } else {
            lay->addWidget(opener_);
        }
        opener_->show();
    }
    renderWide();
}

void PeopleStatsScreen::renderWide() {
    if (!opener_ || form() == Form::phone) return;
    const std::optional<QString> chosen = chosenId();
    opener_->setPath(chosen ? std::optional<QString>(routes::pathWith(QStringLiteral("/stats/person/"), *chosen))
                            : std::nullopt);
    chosen_.set(chosen.value_or(QString()));
    renderDetail();
}

void PeopleStatsScreen::renderDetail() {
    if (!split_) return;
    const std::optional<QString> chosen = chosenId();
    const QString key = chosen.value_or(QString());
    if (split_->detailKey() == key && (chosen || !qobject_cast<Detail *>(split_->detail()))) return;
    if (!chosen) {
        // Nobody when there is nobody to choose. While a list is on its way the
        // pane stays as it is: before the first one it shows nobody, and while
        // another period's list comes the person shown stays, their own numbers
        // following the period (not dropped and asked for again once the list is in).
        if (figures_->value()) split_->setDetail(new NothingOpen(peopleStatsNobody(), QStringLiteral("touch_app")));
        return;
    }
    split_->setDetail(new Detail(*chosen, new StatsScreen(c_, *chosen)));
}

QWidget *PeopleStatsScreen::tableBody(const PeopleStats &stats) {
    const QList<StatsRow> list = stats::sorted(stats, c_.myIdProvider().value());
    if (list.isEmpty()) return new EmptyNote(peopleStatsEmpty());
    const std::optional<QString> chosen = chosenId();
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
            if (self && self->opener_) openPath(self->opener_, path);
        };
        row.selected = selected;
        row.height = 60;
        out << row;
    }
    auto *table = new ZdTable({TCol{periodDays(stats), std::nullopt}, TCol{QStringLiteral("Done"), 70, true},
                               TCol{QStringLiteral("On time"), 80, true}, TCol{QStringLiteral("Late now"), 80, true},
                               TCol{QStringLiteral("Expenses"), 110, true}},
                              out, 200);
    table_ = table;
    return table;
}
