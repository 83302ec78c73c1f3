/*
 * Shows the projects as phone cards or a wide table, kept current by readers. The constructor
 * binds the three project lists and the general project, and makeLists hands the current filter's
 * list to the ListDetailScreen base. phoneView and wideView draw chosen(), while aroundList fills
 * the holders around it with the switcher, general card, start button and figures. Finance readers
 * are bound only on entering a wide form, and the table has money columns only when there are
 * finance rows.
 */
#include "screens/projects/projects_screen.h"

#include "core/change_keys.h"
#include "core/container.h"
#include "core/format.h"
#include "data/task_list_paths.h"
#include "screens/projects/projects_rules.h"
#include "ui/kit/holder.h"
#include "ui/frames/wide_frame.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/kit.h"
#include "ui/kit/metrics.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/router/router_table.h"
#include "ui/rows/project_widgets.h"
#include "ui/rows/status.h"
#include "ui/rows/task_widgets.h"

#include <QVBoxLayout>

namespace {

QWidget *moneyCell(const QString &text, ColorFn color = {}) {
    return cellText(text, CellTextStyle{.color = std::move(color), .size = 15, .weight = 600});
}

} // namespace

ProjectsScreen::ProjectsScreen(Container &container, QWidget *parent)
    : ListDetailScreen(
          [&container] {
              // The base is constructed before c_ is set, so the handler takes the constructor's
              // argument; as a bare pointer, it needs the container to outlive the screen.
              ScreenParams p;
              p.title = QStringLiteral("Projects");
              p.search = true;
              p.gap = gap::section;
              Container *c = &container;
              p.onRefresh = [c]() -> QCoro::Task<void> {
                  c->doing().changed({keys::projects()});
                  co_return;
              };
              return p;
          }(),
          std::nullopt, parent),
      c_(container) {
    // All three lists are watched whatever the view: both labels need them.
    active_ = projectsProvider(c_, QStringLiteral("active"));
    onHold_ = projectsProvider(c_, QStringLiteral("on_hold"));
    closed_ = projectsProvider(c_, QStringLiteral("closed"));
    generalProject_ = generalProjectProvider(c_);
    // Identity and ownership are values, not readers, so they are connected by hand; they decide
    // the "Your check" chip, the start button and the figures.
    connect(&c_.isOwnerProvider(), &ObservableBase::changed, this, &ProjectsScreen::redraw);
    connect(&c_.myIdProvider(), &ObservableBase::changed, this, &ProjectsScreen::redraw);

    phoneSwitcherBox_ = contentHolder();
    phoneGeneralBox_ = contentHolder();
    startBox_ = contentHolder();
    setChildren({phoneSwitcherBox_, phoneSlot(), phoneGeneralBox_, startBox_});
    wideSwitcherBox_ = contentHolder();
    figuresBox_ = contentHolder();
    wideGeneralBox_ = contentHolder();

    // The holders above have to exist first, because aroundList fills them and a redraw may follow
    // from here on.
    makeLists();
    redrawOn({active_.get(), onHold_.get(), closed_.get(), generalProject_.get()});
    enterForm();
}

ProjectsScreen::~ProjectsScreen() = default;

void ProjectsScreen::setFilter(const QString &filter) {
    if (filter == filter_) return;
    filter_ = filter;
    makeLists();
}

// The lists show the chosen filter's reader (the running view also the
// projects on hold); a new filter makes them anew. "Try again" fetches the
// view's own list; the on-hold list is left alone.
void ProjectsScreen::makeLists() {
    // Anything but "closed" is treated as the running view, here and wherever the filter is
    // tested.
    const ReaderHandle<QList<Project>> &main = filter_ == QLatin1String("closed") ? closed_ : active_;
    QList<LoadedSource> also{LoadedSource::value(QStringLiteral("me"), c_.myIdProvider()),
                             LoadedSource::value(QStringLiteral("owner"), c_.isOwnerProvider())};
    if (filter_ != QLatin1String("closed")) also << LoadedSource::reader(QStringLiteral("on hold"), onHold_);
    // The table's money columns follow the finance once the wide forms read it.
    also << LoadedSource::reader(QStringLiteral("finance"), finance_);
    // finance_ is null until bindWide has run; a list shown before that is told of it there, under
    // the same name.
    showList(main, also);
}

// With 4 active and 2 on hold this gives 6 projects; with the on-hold list absent it gives 4, and
// with the active list absent it gives nullopt, whatever is on hold.
std::optional<QList<Project>> ProjectsScreen::running() const {
    if (!active_->value()) return std::nullopt;
    QList<Project> out = *active_->value();
    // An on-hold list still loading or failed counts as empty.
    if (onHold_->value()) out += *onHold_->value();
    return out;
}

std::optional<QList<Project>> ProjectsScreen::closed() const { return closed_->value(); }

// Turns an absent list into an empty one; aroundList uses running() and closed() directly because
// its labels must tell the two apart.
QList<Project> ProjectsScreen::chosen() const {
    const auto list = filter_ == QLatin1String("closed") ? closed() : running();
    return list.value_or(QList<Project>{});
}

QWidget *ProjectsScreen::phoneList() const {
    return form() == Form::phone && listLoaded() ? listLoaded()->content() : nullptr;
}

void ProjectsScreen::formEntered(Form form) {
    const bool phone = form == Form::phone;
    if (!phone) bindWide();
    // Handlers hold a QPointer, which turns null when the screen is destroyed, so a late tap does
    // nothing instead of reaching a deleted object.
    QPointer<ProjectsScreen> self(this);
    // Wide forms offer the owner this button; on phones aroundList puts one below the list, so it
    // is cleared here to avoid showing two.
    if (!phone && c_.isOwnerProvider().value())
        setNewButton(new NewButton(QStringLiteral("Start a project"), [self] {
            if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(QStringLiteral("/project/start"));
        }));
    else
        setNewButton(nullptr);
}

QWidget *ProjectsScreen::wideList(bool) {
    if (!widePage_)
        widePage_ = new WidePage({wideSwitcherBox_, figuresBox_, wideSlot(), wideGeneralBox_}, gap::section);
    return widePage_;
}

// The money is read on wide windows only, the summary by the owner only.
void ProjectsScreen::bindWide() {
    // formEntered calls this on each wide entry, so both blocks are guarded; a reader once bound
    // stays bound on return to a phone form.
    if (!finance_) {
        finance_ = financeListProvider(c_);
        // The table's money columns follow it from now on.
        if (listLoaded()) listLoaded()->watchReader(QStringLiteral("finance"), finance_);
    }
    if (!summary_ && c_.isOwnerProvider().value()) {
        summary_ = financeSummaryProvider(c_);
        // The constructor's redrawOn ran before this reader existed, so it is registered here, or
        // the summary's arrival would not redraw the figures.
        redrawOn({summary_.get()});
    }
}

// Makes each piece anew and puts it in the current form's holder. A null piece is passed on too,
// with WhenEmpty::hide, so that a card no longer wanted is taken away.
void ProjectsScreen::aroundList() {
    const bool phone = form() == Form::phone;
    const bool owner = c_.isOwnerProvider().value();
    const bool runningView = filter_ != QLatin1String("closed");
    QPointer<ProjectsScreen> self(this);

    const auto run = running();
    const auto done = closed();
    // A count stays absent until its list has a value, so an unread list shows a bare "Closed"
    // while a read but empty one shows "Closed · 0".
    auto *sw = makeSwitcher<QString>(
        {{"active", projectSwitcherLabel("Running", run ? std::optional<int>(run->size()) : std::nullopt)},
         {"closed", projectSwitcherLabel("Closed", done ? std::optional<int>(done->size()) : std::nullopt)}},
        filter_, [self](const QString &v) {
            if (self) self->setFilter(v);
        });
    if (!phone) sw->setFixedWidth(metric::listSwitcher);
    switcher_ = sw;
    putInHolder(phone ? phoneSwitcherBox_ : wideSwitcherBox_, sw, phone ? Qt::Alignment{} : Qt::AlignLeft,
                WhenEmpty::hide);

    QWidget *general = runningView ? generalCard() : nullptr;
    general_ = general;
    putInHolder(phone ? phoneGeneralBox_ : wideGeneralBox_, general, {}, WhenEmpty::hide);

    QWidget *start = nullptr;
    if (phone && owner)
        start = new ZdButton(
            QStringLiteral("Start a project"),
            [self] {
                if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(QStringLiteral("/project/start"));
            },
            Btn::grey, QStringLiteral("add"));
    start_ = phone ? start : nullptr;
    putInHolder(startBox_, start, {}, WhenEmpty::hide);

    QWidget *fig = !phone && owner && runningView ? figuresCard() : nullptr;
    figures_ = fig;
    putInHolder(figuresBox_, fig, {}, WhenEmpty::hide);
}

QWidget *ProjectsScreen::emptyNote() const {
    return new EmptyNote(filter_ == QLatin1String("closed") ? QStringLiteral("No closed project.")
                                                            : QStringLiteral("No project is running."),
                         QStringLiteral("folder"));
}

QWidget *ProjectsScreen::phoneView() {
    const QList<Project> list = chosen();
    if (list.isEmpty()) return emptyNote();
    QPointer<ProjectsScreen> self(this);
    RowEnv env{c_.myIdProvider().value(),
               c_.isOwnerProvider().value(),
               [self](const QString &path) {
                   if (self) openPath(self, path);
               },
               {}};
    QList<QWidget *> cards;
    for (const Project &p : list) cards << new ProjectCard(p, env);
    return new ListCard(cards);
}

QWidget *ProjectsScreen::wideView() {
    // Cleared first so that table() does not hand out the previous table while the empty note is
    // shown.
    table_ = nullptr;
    const QList<Project> list = chosen();
    if (list.isEmpty()) return emptyNote();
    return table(list);
}

QWidget *ProjectsScreen::table(const QList<Project> &projects) {
    const QHash<QString, FinanceRow> money =
        finance_ && finance_->value() ? financeByProject(*finance_->value()) : QHash<QString, FinanceRow>{};
    // The money columns depend on rows being there: with no finance reader, no value or no rows
    // the table has 3 columns, otherwise 6.
    const bool withMoney = !money.isEmpty();
    const QString me = c_.myIdProvider().value();
    const bool owner = c_.isOwnerProvider().value();
    QPointer<ProjectsScreen> self(this);

    QList<TCol> cols{TCol{"Project", std::nullopt}, TCol{"Steps", 300}, TCol{"Status", 150}};
    if (withMoney)
        cols << TCol{QStringLiteral("Client’s order"), 120} << TCol{"Received", 110} << TCol{"Still to come", 110};

    QList<TRow> rows;
    for (const Project &p : projects) {
        // The two widgets take the counts in different orders: LampBar wants the total first,
        // StepsLine the done count.
        auto *steps = new Col(gap::small, {new LampBar(p.stepsTotal, p.stepsDone, p.stepsWorking, p.stepsWaiting, 6),
                                           new StepsLine(p.stepsDone, p.stepsTotal, p.stepsWorking, p.stepsWaiting)});
        auto *chipBox = contentHolder();
        // Aligning left keeps the chip from stretching across the column; the cast relies on
        // contentHolder using a QVBoxLayout.
        static_cast<QVBoxLayout *>(chipBox->layout())
            ->addWidget(new StatusChip(projectStatusOf(p, me, owner)), 0, Qt::AlignLeft);
        TRow row;
        row.record = QStringLiteral("project:") + p.id;
        row.cells = {cellTwo(p.name, p.client), steps, chipBox};
        if (withMoney) {
            // The lookup must be able to miss, because a project without a finance row has to
            // yield nullopt rather than a default row that would pass as real.
            const auto found = money.constFind(p.id);
            const ProjectMoneyCells m =
                projectMoneyCells(p, found == money.constEnd() ? std::nullopt : std::optional<FinanceRow>(*found));
            if (!m.present) {
                // Three blank cells keep this row at 6, in step with the columns added above.
                row.cells << new QWidget << new QWidget << new QWidget;
            } else {
                if (m.poWaiting) {
                    auto *f = new Fact(QStringLiteral("error"), QStringLiteral("No PO yet"), role(&ZdColors::danger));
                    row.cells << f;
                } else {
                    row.cells << moneyCell(m.order);
                }
                row.cells << moneyCell(m.received);
                row.cells << (m.stillKnown ? moneyCell(m.stillToCome)
                                           : cellText(m.stillToCome,
                                                      CellTextStyle{.color = role(&ZdColors::muted), .size = 14}));
            }
        }
        // Only the finished path is captured, as p refers to an element of the caller's local
        // list, gone by the time of a tap.
        const QString path = routes::pathWith(QStringLiteral("/project/"), p.id);
        row.onTap = [self, path] {
            if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(path);
        };
        row.height = 80;
        rows << row;
    }
    auto *t = new ZdTable(cols, rows, 200);
    table_ = t;
    return t;
}

QWidget *ProjectsScreen::generalCard() {
    if (!generalProject_->value()) return nullptr;
    const Project g = *generalProject_->value();
    // This path travels as a query value inside the /tasks path, so each value is attached by its
    // own pathWith call.
    const QString inner = task_lists::projectOpen(g.id);
    const QString location = routes::pathWith(QStringLiteral("/tasks?title="), QStringLiteral("General work")) +
                             routes::pathWith(QStringLiteral("&path="), inner);
    QPointer<ProjectsScreen> self(this);
    RowOptions o;
    o.subtitle = QString::number(g.taskOpen) + QStringLiteral(" open tasks");
    o.leading = new IconTile(QStringLiteral("work"), QStringLiteral("grey"), 40);
    o.titleWeight = 500;
    o.onTap = [self, location] {
        if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(location);
    };
    return new ListCard({new ZdRow(QStringLiteral("General work"), o)});
}

QWidget *ProjectsScreen::figuresCard() {
    // The reader itself is null if bindWide never ran for an owner, so it is tested before its
    // value.
    if (!summary_ || !summary_->value()) return nullptr;
    const FinanceSummary s = *summary_->value();
    auto *box = new QWidget;
    auto *flow = new FlowLayout(box, 0, gap::group);
    flow->setContentsMargins(0, 0, 0, 0);
    auto figure = [&](const QString &label, const QString &amount, ColorFn color) {
        auto *f = new Col(gap::tight, {new ZdText(label, styles::bodySmall(role(&ZdColors::muted))),
                                       new ZdText(fmt::money(amount), styles::sheetTitle(std::move(color)))});
        f->setContentsMargins(0, 0, 48, 0); // the figures stand 48 apart in their row
        flow->addWidget(f);
    };
    figure(QStringLiteral("Running orders"), s.poValue, {});
    figure(QStringLiteral("Received"), s.received, role(&ZdColors::ok));
    figure(QStringLiteral("Still to come"), s.outstanding, {});
    return new ZdCard(box, QMargins(20, 18, 20, 18));
}
