#include "screens/projects/projects_screen.h"

#include "core/change_keys.h"
#include "core/container.h"
#include "core/format.h"
#include "core/path_segment.h"
#include "screens/projects/projects_rules.h"
#include "ui/kit/holder.h"
#include "ui/frames/wide_frame.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/kit.h"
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
    : Screen(
          [&container] {
              ScreenParams p;
              p.title = QStringLiteral("Projects");
              p.search = true;
              p.gap = 20;
              p.wideBody = contentHolder();
              Container *c = &container;
              p.onRefresh = [c]() -> QCoro::Task<void> {
                  c->doing().changed({keys::projects()});
                  co_return;
              };
              return p;
          }(),
          parent),
      c_(container) {
    // All three lists are watched whatever the view: both labels need them.
    active_ = projectsProvider(c_, QStringLiteral("active"));
    onHold_ = projectsProvider(c_, QStringLiteral("on_hold"));
    closed_ = projectsProvider(c_, QStringLiteral("closed"));
    generalProject_ = generalProjectProvider(c_);
    for (ReaderBase *r : {static_cast<ReaderBase *>(active_.get()), static_cast<ReaderBase *>(onHold_.get()),
                          static_cast<ReaderBase *>(closed_.get()), static_cast<ReaderBase *>(generalProject_.get())})
        connect(r, &ReaderBase::changed, this, &ProjectsScreen::bump);
    connect(&c_.isOwnerProvider(), &ObservableBase::changed, this, &ProjectsScreen::bump);
    connect(&c_.myIdProvider(), &ObservableBase::changed, this, &ProjectsScreen::bump);

    QPointer<ProjectsScreen> self(this);
    auto state = [self] {
        LoadedState s = self ? self->chosenState() : LoadedState{};
        if (self) s.dataVersion += self->extra_;
        return s;
    };
    // "Try again" fetches the view's own list; the on-hold list is left alone.
    auto retry = [self] {
        if (!self) return;
        (self->filter_ == QLatin1String("closed") ? self->closed_ : self->active_)->invalidate();
    };
    phoneLoaded_ = new Loaded(state, [self] { return self ? self->phoneBody() : nullptr; }, retry);
    wideLoaded_ = new Loaded(state, [self] { return self ? self->wideBody() : nullptr; }, retry);

    phoneSwitcherBox_ = contentHolder();
    phoneGeneralBox_ = contentHolder();
    startBox_ = contentHolder();
    setChildren({phoneSwitcherBox_, phoneLoaded_, phoneGeneralBox_, startBox_});

    wideSwitcherBox_ = contentHolder();
    figuresBox_ = contentHolder();
    wideGeneralBox_ = contentHolder();
    auto *page = new WidePage({wideSwitcherBox_, figuresBox_, wideLoaded_, wideGeneralBox_}, 20);
    static_cast<QVBoxLayout *>(params().wideBody->layout())->addWidget(page);

    connect(this, &Screen::formChanged, this, [this] { onForm(); });
    onForm();
    render();
}

ProjectsScreen::~ProjectsScreen() = default;

void ProjectsScreen::setFilter(const QString &filter) {
    if (filter == filter_) return;
    filter_ = filter;
    bump();
}

std::optional<QList<Project>> ProjectsScreen::running() const {
    if (!active_->value()) return std::nullopt;
    QList<Project> out = *active_->value();
    // An on-hold list still loading or failed counts as empty.
    if (onHold_->value()) out += *onHold_->value();
    return out;
}

std::optional<QList<Project>> ProjectsScreen::closed() const { return closed_->value(); }

QList<Project> ProjectsScreen::chosen() const {
    const auto list = filter_ == QLatin1String("closed") ? closed() : running();
    return list.value_or(QList<Project>{});
}

LoadedState ProjectsScreen::chosenState() const {
    return filter_ == QLatin1String("closed") ? loadedStateOf<QList<Project>>(closed_.get())
                                              : loadedStateOf<QList<Project>>(active_.get());
}

QWidget *ProjectsScreen::phoneList() const { return phoneLoaded_ ? phoneLoaded_->content() : nullptr; }

void ProjectsScreen::bump() {
    ++extra_;
    render();
}

void ProjectsScreen::onForm() {
    // A new button rebuilds the chrome, which tells of the form again.
    if (handled_ && *handled_ == form()) return;
    handled_ = form();
    const bool phone = form() == Form::phone;
    if (!phone) bindWide();
    QPointer<ProjectsScreen> self(this);
    if (!phone && c_.isOwnerProvider().value())
        setNewButton(new NewButton(QStringLiteral("Start a project"), [self] {
            if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(QStringLiteral("/project/start"));
        }));
    else
        setNewButton(nullptr);
    bump();
}

// The money is read on wide windows only, the summary by the owner only.
void ProjectsScreen::bindWide() {
    if (!finance_) {
        finance_ = financeListProvider(c_);
        connect(finance_.get(), &ReaderBase::changed, this, &ProjectsScreen::bump);
    }
    if (!summary_ && c_.isOwnerProvider().value()) {
        summary_ = financeSummaryProvider(c_);
        connect(summary_.get(), &ReaderBase::changed, this, &ProjectsScreen::bump);
    }
}

void ProjectsScreen::render() {
    const bool phone = form() == Form::phone;
    const bool owner = c_.isOwnerProvider().value();
    const bool runningView = filter_ != QLatin1String("closed");
    QPointer<ProjectsScreen> self(this);

    const auto run = running();
    const auto done = closed();
    auto *sw = makeSwitcher<QString>(
        {{"active", projectSwitcherLabel("Running", run ? std::optional<int>(run->size()) : std::nullopt)},
         {"closed", projectSwitcherLabel("Closed", done ? std::optional<int>(done->size()) : std::nullopt)}},
        filter_, [self](const QString &v) {
            if (self) self->setFilter(v);
        });
    if (!phone) sw->setFixedWidth(360);
    switcher_ = sw;
    putInHolder(phone ? phoneSwitcherBox_ : wideSwitcherBox_, sw, phone ? Qt::Alignment{} : Qt::AlignLeft, WhenEmpty::hide);

    QWidget *general = runningView ? generalCard() : nullptr;
    general_ = general;
    putInHolder(phone ? phoneGeneralBox_ : wideGeneralBox_, general, {}, WhenEmpty::hide);

    QWidget *start = nullptr;
    if (phone && owner)
        start = new ZdButton(QStringLiteral("Start a project"), [self] {
            if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(QStringLiteral("/project/start"));
        }, Btn::grey, QStringLiteral("add"));
    start_ = phone ? start : nullptr;
    putInHolder(startBox_, start, {}, WhenEmpty::hide);

    QWidget *fig = !phone && owner && runningView ? figuresCard() : nullptr;
    figures_ = fig;
    putInHolder(figuresBox_, fig, {}, WhenEmpty::hide);

    if (phone)
        phoneLoaded_->refresh();
    else
        wideLoaded_->refresh();
}

QWidget *ProjectsScreen::emptyNote() const {
    return new EmptyNote(filter_ == QLatin1String("closed") ? QStringLiteral("No closed project.")
                                                            : QStringLiteral("No project is running."),
                         QStringLiteral("folder"));
}

QWidget *ProjectsScreen::phoneBody() {
    const QList<Project> list = chosen();
    if (list.isEmpty()) return emptyNote();
    QPointer<ProjectsScreen> self(this);
    RowEnv env{c_.myIdProvider().value(), c_.isOwnerProvider().value(),
               [self](const QString &path) {
                   if (self) openPath(self, path);
               },
               {}};
    QList<QWidget *> cards;
    for (const Project &p : list) cards << new ProjectCard(p, env);
    return new ListCard(cards);
}

QWidget *ProjectsScreen::wideBody() {
    table_ = nullptr;
    const QList<Project> list = chosen();
    if (list.isEmpty()) return emptyNote();
    return table(list);
}

QWidget *ProjectsScreen::table(const QList<Project> &projects) {
    const QHash<QString, FinanceRow> money =
        finance_ && finance_->value() ? financeByProject(*finance_->value()) : QHash<QString, FinanceRow>{};
    const bool withMoney = !money.isEmpty();
    const QString me = c_.myIdProvider().value();
    const bool owner = c_.isOwnerProvider().value();
    QPointer<ProjectsScreen> self(this);

    QList<TCol> cols{TCol{"Project", std::nullopt}, TCol{"Steps", 300}, TCol{"Status", 150}};
    if (withMoney)
        cols << TCol{QStringLiteral("Client’s order"), 120} << TCol{"Received", 110} << TCol{"Still to come", 110};

    QList<TRow> rows;
    for (const Project &p : projects) {
        auto *steps = new Col(6, {new LampBar(p.stepsTotal, p.stepsDone, p.stepsWorking, p.stepsWaiting, 6),
                                  new StepsLine(p.stepsDone, p.stepsTotal, p.stepsWorking, p.stepsWaiting)});
        auto *chipBox = contentHolder();
        static_cast<QVBoxLayout *>(chipBox->layout())->addWidget(new StatusChip(projectStatusOf(p, me, owner)), 0,
                                                                Qt::AlignLeft);
        TRow row;
        row.record = QStringLiteral("project:") + p.id;
        row.cells = {cellTwo(p.name, p.client), steps, chipBox};
        if (withMoney) {
            const auto found = money.constFind(p.id);
            const ProjectMoneyCells m =
                projectMoneyCells(p, found == money.constEnd() ? std::nullopt : std::optional<FinanceRow>(*found));
            if (!m.present) {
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
                                           : cellText(m.stillToCome, CellTextStyle{.color = role(&ZdColors::muted),
                                                                                   .size = 14}));
            }
        }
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
    const QString inner = QStringLiteral("/projects/") + pathSegment(g.id) + QStringLiteral("/tasks/?state=open");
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
    if (!summary_ || !summary_->value()) return nullptr;
    const FinanceSummary s = *summary_->value();
    auto *box = new QWidget;
    auto *flow = new FlowLayout(box, 0, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    auto figure = [&](const QString &label, const QString &amount, ColorFn color) {
        auto *f = new Col(4, {new ZdText(label, ts(role(&ZdColors::muted), 20, 14)),
                              new ZdText(fmt::money(amount), ts(std::move(color), 28, 22, 600))});
        f->setContentsMargins(0, 0, 48, 0);
        flow->addWidget(f);
    };
    figure(QStringLiteral("Running orders"), s.poValue, {});
    figure(QStringLiteral("Received"), s.received, role(&ZdColors::ok));
    figure(QStringLiteral("Still to come"), s.outstanding, {});
    return new ZdCard(box, QMargins(20, 18, 20, 18));
}
