/*
 * Draws a project's plan and turns taps into either a route or a change of the shared open step.
 * PlanTab::build() runs when the steps, the open step, the layout or the project's facts change:
 * it makes the summary, tree() makes a PlanStepRow for a step, and the chosen step's StepTasks sit
 * in that row or in a StepPanel beside the tree. A tap runs back through tapped() to
 * setOpenStep(), and the changed value brings the next build, so the widgets keep no selection of
 * their own between builds. The open step's value has to be detached from the view before the tab
 * releases it, which setActive() does in that order.
 */
#include "screens/plan/plan_tab.h"

#include "core/api.h"
#include "core/create_key.h"
#include "core/container.h"
#include "core/format.h"
#include "data/plan_writes.h"
#include "data/readers.h"
#include "data/task_list_paths.h"
#include "screens/plan/plan_actions.h"
#include "screens/plan/plan_rules.h"
#include "ui/kit/attempt.h"
#include "ui/kit/button.h"
#include "ui/kit/card.h"
#include "ui/kit/dashed_box.h"
#include "ui/kit/divider.h"
#include "ui/kit/icon.h"
#include "ui/kit/layout.h"
#include "ui/kit/link_text.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/marks.h"
#include "ui/kit/surface.h"
#include "ui/kit/text.h"
#include "ui/kit/wide.h"
#include "ui/lists/split_view.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router_table.h"
#include "ui/rows/project_widgets.h"
#include "ui/rows/status.h"
#include "ui/rows/task_widgets.h"
#include "ui/scaffold/screen_scope.h"
#include "ui/scaffold/theme_apply.h"
#include "ui/scaffold/window_size.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A thin bar of task progress in the working lamp's colour.
class PlanProgressBar : public QWidget {
public:
    // Clamped to 0..1, so a done count above the total fills the bar instead of painting past its
    // end: 3 of 4 gives 0.75, 5 of 4 gives 1.
    explicit PlanProgressBar(qreal fraction) : fraction_(qBound(0.0, fraction, 1.0)) {
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZdColors &z = ZdContext::c(this);
        // The full track goes down first and the done part over it from the left: at 200 px wide
        // and 0.75, the lamp colour covers 150 px. At 0 the track is left bare.
        const QRectF r = QRectF(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(z.line);
        p.drawRoundedRect(r, 2, 2);
        if (fraction_ > 0) {
            p.setBrush(z.lamp(QStringLiteral("working")).strong);
            p.drawRoundedRect(QRectF(r.left(), r.top(), r.width() * fraction_, r.height()), 2, 2);
        }
    }

private:
    qreal fraction_;
};

// Null items are skipped, so a caller may pass a widget it did not make. The box has no parent
// until a layout takes it. Callers cast its layout back to QHBoxLayout to add a stretch, so it has
// to stay that type.
QWidget *planHBox(const QList<QWidget *> &items, int spacing, QMargins margins = {}) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(margins);
    row->setSpacing(spacing);
    for (QWidget *i : items)
        if (i) row->addWidget(i, 0, Qt::AlignVCenter);
    return w;
}

// The navigation is looked up at the moment of the tap, from where the widget then sits; outside
// one, the tap does nothing.
void pushFrom(const QWidget *w, const QString &path) {
    if (Navigation *nav = Navigation::of(w)) nav->push(path);
}

Ask planFormField(const QString &key, const QString &label, AskKind kind, const QVariant &initial) {
    Ask a;
    a.key = key;
    a.label = label;
    a.kind = kind;
    a.initial = initial;
    return a;
}

// The arguments are taken by value because the coroutine outlives the call that starts it. The
// headers come from the caller, which keeps one key for the whole form.
QCoro::Task<void> postNewStep(Doing ref, QString projectId, QVariantMap values, Api::Headers headers) {
    QJsonObject body;
    // Spaces around the name are dropped: "  Wiring " is sent as "Wiring".
    body.insert(QStringLiteral("name"), values.value(QStringLiteral("name")).toString().trimmed());
    body.insert(QStringLiteral("track"), values.value(QStringLiteral("track")).toString());
    body.insert(QStringLiteral("needs_check"), values.value(QStringLiteral("needs_check")).toBool());
    auto post = plan_writes::addStep(ref, projectId, body, headers);
    co_await std::move(post);
}

} // namespace

// ---------------------------------------------------------------- StepTasks

StepTasks::StepTasks(Container &container, const Project &project, const PlanStep &step, bool offerOpen,
                     QWidget *parent)
    : QWidget(parent), c_(container), project_(project), step_(step), offerOpen_(offerOpen) {
    setObjectName(QStringLiteral("stepTasks:") + step.id);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    tasks_ = taskListProvider(c_, task_lists::ofStep(project.id, step.id));
    connect(tasks_.get(), &ReaderBase::changed, this, &StepTasks::rebuild);
    // The reader may hold the tasks already, with no change left to signal, so the first drawing
    // is made here. It also gives a list that is still loading its empty text.
    rebuild();
}

QStringList StepTasks::shownTitles() const {
    QStringList out;
    const auto &value = tasks_->value();
    if (value)
        for (const TaskCard &t : *value)
            if (t.status != TaskCard::cancelled) out << t.title;
    return out;
}

// Makes the whole column anew and swaps it for the old one, unless the shape, a string of what the
// rows depend on, is the same as last time.
void StepTasks::rebuild() {
    QList<TaskCard> cards;
    // An error counts as no tasks, even when the reader still holds an earlier value.
    if (tasks_->value() && !tasks_->error())
        for (const TaskCard &t : *tasks_->value())
            if (t.status != TaskCard::cancelled) cards << t;
    // Unchanged tasks keep the widgets they have.
    QStringList shape{QString::number(cards.size())};
    // The count is followed by five fields per task, so two tasks make 11 parts. A difference in
    // one of these is what makes the rows again.
    for (const TaskCard &t : cards)
        shape << t.id << t.title << t.status << t.assignee.id << QString::number(t.isOverdue);
    // The control character between the parts keeps their borders apart: "a" then "bc" does not
    // compare equal to "ab" then "c".
    const QString joined = shape.join(QChar(0x1f));
    // The first call finds no content and goes on, even for an empty list. The step and the
    // project need no place in the shape, as their copies stay as the constructor set them.
    if (content_ && content_->property("shape").toString() == joined) return;

    auto *col = new Col(0);
    col->setProperty("shape", joined);
    // The tap handlers hold this guarded pointer instead of a bare this, and check it before they
    // look for the navigation.
    QPointer<StepTasks> self(this);
    for (int i = 0; i < cards.size(); ++i) {
        const TaskCard &t = cards.at(i);
        if (i > 0) col->add(new Divider);
        const Lamp lamp = taskLamp(t);
        auto *row = new ZdTappable;
        row->setObjectName(QStringLiteral("stepTask:") + t.id);
        row->setAccessibleName(t.title);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(gap::tight, gap::row, gap::tight, gap::row);
        h->setSpacing(gap::group);
        h->addWidget(new StatusLamp(lamp.key, 18), 0, Qt::AlignVCenter);
        auto *texts = new Col(gap::hair);
        auto *title = new ZdText(t.title, styles::bodySmall({}, 500));
        title->setMaxLines(2);
        texts->add(title);
        texts->add(new StatusWord(lamp, 13));
        h->addWidget(texts, 1);
        h->addWidget(Avatar::of(t.assignee, 26), 0, Qt::AlignVCenter);
        // The path is built now and copied into the handler, because t refers into a local list
        // that ends with this call.
        const QString path = routes::pathWith(QStringLiteral("/task/"), t.id);
        row->setOnTap([self, path] {
            if (self) openPath(self, path);
        });
        col->add(row);
    }
    if (cards.isEmpty()) {
        auto *none = new ZdText(QStringLiteral("No tasks yet"), styles::bodySmall(role(&ZdColors::muted)));
        none->setContentsMargins(gap::tight, gap::item, gap::tight, gap::item);
        col->add(none);
    }
    QList<QWidget *> after;
    if (step_.state == PlanStep::inProgress && project_.status != Project::closed) {
        // The query is put together from two pieces so that the project's id and the step's id
        // both pass through pathWith.
        const QString path = routes::pathWith(QStringLiteral("/task/new?project="), project_.id) +
                             routes::pathWith(QStringLiteral("&step="), step_.id);
        auto *add = new ZdButton(
            QStringLiteral("New task"),
            [self, path] {
                if (self) pushFrom(self, path);
            },
            Btn::grey, QStringLiteral("add"));
        add->setFixedButtonHeight(36);
        after << add;
    }
    // An unfolded row asks for this link. The panel passes false because it has its own button,
    // and the step's screen because it is the page the link would open.
    if (offerOpen_ && step_.allowedActions.contains(QStringLiteral("finish"))) {
        const QString path = routes::pathWith(QStringLiteral("/step/"), step_.id);
        after << new LinkText(QStringLiteral("Open the step"), [self, path] {
            if (self) openPath(self, path);
        });
    }
    if (!after.isEmpty()) {
        auto *line = planHBox(after, 12, QMargins(0, 8, 0, 0));
        // The stretch takes the width left over, so the button and the link stay at the left at
        // their own size.
        static_cast<QHBoxLayout *>(line->layout())->addStretch(1);
        col->add(line);
    }
    // The old column goes on a later turn of the event loop, since this can be reached while a
    // handler of one of its rows is still running. content_ moves to the new column at once, so
    // the next comparison is made against that.
    if (content_) content_->deleteLater();
    content_ = col;
    layout()->addWidget(col);
}

// ---------------------------------------------------------------- rows

PlanStepHead::PlanStepHead(const Project &project, const PlanStep &step, bool selected, bool inlineLayout,
                           std::function<void()> onTap, std::function<void()> turnOn) {
    // The texts, the bar and the chevron are worked out once, here. The head has no way to take a
    // new step, so changed data needs a new head.
    const bool leftOut = step.state == PlanStep::leftOut;
    const bool check = isCheckStep(step);
    const Lamp lamp = stepLamp(step);
    setShapeRadius(0);
    setAccessibleName(step.name);
    setObjectName(QStringLiteral("stepRow:") + step.id);

    // A check step names its checker until it is finished, and shows no count. Another step shows
    // its count, as in "3 of 5 tasks", and with no tasks the sub-line stays empty.
    if (check) {
        if (step.state != PlanStep::finished) subLine_ = checkerName(project) + QStringLiteral(" checks");
    } else if (step.taskTotal >= 1) {
        subLine_ = QStringLiteral("%1 of %2 tasks").arg(step.taskDone).arg(step.taskTotal);
    }
    // progress_ stays at -1 for "no bar", which differs from 0, an empty bar: 0 of 4 with work
    // started draws one. The total of at least 1 guards the division, and the cast keeps 3 of 4 at
    // 0.75 where whole numbers would give 0.
    if (!check && step.state == PlanStep::inProgress && step.taskTotal >= 1 && step.workStarted)
        progress_ = qreal(step.taskDone) / step.taskTotal;
    // The chevron follows what a tap shows: down on a row unfolded in place, right on the others.
    // A row left out has none, nor has a check step in the inline layout.
    if (!leftOut && !(check && inlineLayout))
        trailing_ = selected && inlineLayout ? QStringLiteral("expand_more") : QStringLiteral("chevron_right");

    auto *row = new QHBoxLayout(this);
    // A tree row's padding: 14 before the lamp, 10 after the chevron.
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(gap::group);
    if (leftOut) {
        // The dashed box holds an empty widget of the lamp's 22 px, standing where the other rows
        // have their lamp.
        auto *empty = new QWidget;
        empty->setFixedSize(22, 22);
        row->addWidget(new DashedBox(empty, 11), 0, Qt::AlignTop);
    } else {
        row->addWidget(new StatusLamp(lamp.key, 22, check), 0, Qt::AlignTop);
    }
    auto *col = new Col(gap::tight);
    col->add(new ZdText(step.name, styles::body(leftOut ? role(&ZdColors::muted) : ColorFn{}, 500)));
    QList<QWidget *> line{new StatusWord(lamp, 13)};
    if (!subLine_.isEmpty()) line << new ZdText(subLine_, styles::caption());
    // The link needs both the step's permission and a callback; without either, the row is plain
    // text.
    if (leftOut && step.allowedActions.contains(QStringLiteral("bring_back")) && turnOn) {
        auto *link = new LinkText(QStringLiteral("Turn on"), turnOn);
        link->setObjectName(QStringLiteral("turnOn:") + step.id);
        line << link;
    }
    col->add(wrapLine(line, gap::row, gap::hair));
    if (progress_ >= 0) col->add(new PlanProgressBar(progress_));
    row->addWidget(col, 1);
    if (!trailing_.isEmpty()) row->addWidget(new ZdIcon(trailing_, 22, role(&ZdColors::muted)), 0, Qt::AlignVCenter);
    // The name and the wrapped line under it take more height on a narrow row, so the height is
    // declared as depending on the width.
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // A row left out takes no tap as a whole; the "Turn on" link inside it is what can act.
    if (!leftOut) setOnTap(std::move(onTap));
}

PlanStepRow::PlanStepRow(Container &container, const Project &project, const PlanStep &step, bool selected,
                         bool inlineLayout, std::function<void()> onTap, std::function<void()> turnOn)
    : stepId_(step.id), selected_(selected), inline_(inlineLayout) {
    // The head and the tasks are siblings in one column, not nested, so a tap on a task is not
    // also a tap that folds the row.
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    head_ = new PlanStepHead(project, step, selected, inlineLayout, std::move(onTap), std::move(turnOn));
    head_->setSelectedState(selected);
    col->addWidget(head_);
    // StepTasks asks for the step's task list as it is made, so rows that are not unfolded ask for
    // none. Their tasks() stays null.
    if (selected && inlineLayout) {
        // Indented to the title, under the lamp.
        tasks_ = new StepTasks(container, project, step, true);
        // The unfolded tasks start under the step's name (48) and end before the row's edge.
        tasks_->setContentsMargins(48, 0, 14, 12);
        col->addWidget(tasks_);
    }
}

// Qt paints a widget before its children, so this background lies under the head and the tasks.
void PlanStepRow::paintEvent(QPaintEvent *) {
    if (!selected_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = ZdContext::c(this);
    // Inside the card's outline.
    p.fillRect(QRectF(rect()).adjusted(1, 0, -1, 0), z.surfaceSoft);
    if (!inline_) {
        // A pen is centred on its path, so a 2 px line on a rectangle inset by 1 covers the pixels
        // from 0 to 2 and none of it is cut at the row's edge.
        p.setPen(QPen(z.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

// ---------------------------------------------------------------- panel

StepPanel::StepPanel(Container &container, const Project &project, const PlanStep &step, QWidget *parent)
    : QWidget(parent), stepId_(step.id) {
    setObjectName(QStringLiteral("stepPanel"));
    const Lamp lamp = stepLamp(step);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1); // inside the painted border
    outer->setSpacing(0);
    auto *col = new Col(gap::group);
    col->setContentsMargins(gap::section, gap::section, gap::section, gap::section);
    col->add(planHBox({new StatusLamp(lamp.key, 16, isCheckStep(step)),
                       new ZdText(QStringLiteral("Step · ") + trackLabel(step.track), styles::caption())},
                      8));
    col->add(new ZdText(step.name, styles::sheetTitle()));
    auto *runs =
        planHBox({Avatar::of(project.manager, 22),
                  new ZdText(fmt::firstName(project.manager.fullName) + QStringLiteral(" runs it"), styles::caption())},
                 6);
    col->add(wrapLine({new StatusChip(lamp), runs}, gap::group, gap::small));
    // At least one task is needed here, as the total divides below. Unlike a row's bar, this one
    // does not wait for work to have started.
    if (step.taskTotal >= 1) {
        auto *head = new QWidget;
        auto *h = new QHBoxLayout(head);
        h->setContentsMargins(0, gap::item, 0, 0);
        h->addWidget(new ZdText(QStringLiteral("Tasks"), styles::bodySmall({}, 600)));
        h->addStretch(1);
        h->addWidget(
            new ZdText(QStringLiteral("%1 of %2 done").arg(step.taskDone).arg(step.taskTotal), styles::caption()));
        col->add(head);
        col->add(new PlanProgressBar(qreal(step.taskDone) / step.taskTotal));
    }
    col->add(new StepTasks(container, project, step, false));
    outer->addWidget(col);
    // A step of kind "work" with no allowed action gets no button here. A step of another kind
    // gets one even then, as its own page has more to show than tasks.
    if (!step.allowedActions.isEmpty() || step.kind != QLatin1String("work")) {
        outer->addWidget(new Divider);
        QPointer<StepPanel> self(this);
        const QString path = routes::pathWith(QStringLiteral("/step/"), step.id);
        auto *open = new ZdButton(
            QStringLiteral("Open the step"),
            [self, path] {
                if (self) openPath(self, path);
            },
            Btn::grey);
        open->setObjectName(QStringLiteral("panelOpen"));
        auto *foot = planHBox({open}, 0, QMargins(20, 12, 20, 12));
        static_cast<QHBoxLayout *>(foot->layout())->addStretch(1);
        outer->addWidget(foot);
    }
    // The width includes the 1 px border margins and the inner padding. In build() the tree has
    // the stretch, so a wider window widens the tree and not the panel.
    setFixedWidth(440);
}

void StepPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = ZdContext::c(this);
    paintSurface(p, rect(), 12, z.surface, z.line);
}

// ---------------------------------------------------------------- tab

namespace {
// One string of six parts that PlanTab compares to tell whether the project changed in a way the
// plan shows. Without a checker the last two parts are empty but keep their places.
QString planFactsOf(const Project &p) {
    return QStringList{
        p.status,           QString::number(p.canChangePlan),      p.manager.id,
        p.manager.fullName, p.checker ? p.checker->id : QString(), p.checker ? p.checker->fullName : QString()}
        .join(QChar(0x1f));
}
} // namespace

const StateKey<QString> kPlanOpenStep{"plan.openStep"};

PlanTab::PlanTab(Container &container, const Project &project, QWidget *parent)
    : QWidget(parent), c_(container), project_(project), projectFacts_(planFactsOf(project)) {
    setObjectName(QStringLiteral("planTab"));
    // The handles are taken before the view is made, because loadedOver() below is given both the
    // steps and the value behind openStep_. A new tab thus starts as active.
    steps_ = stepsProvider(c_, project_.id);
    // Another plan tab of the project may open a step too.
    openStep_ = sharedState(c_, kPlanOpenStep, project_.id);
    // Set ahead of the view, so that the first build already has the right layout and does not
    // start narrow.
    full_.set(WideContext::isFull(this));
    // The steps come from the reader, and three more values can ask for a build. The name "open
    // step" is the one setActive() uses later to drop or replace that source, so both places have
    // to spell it alike.
    loaded_ = loadedOver<QList<PlanStep>>(steps_, [this](const QList<PlanStep> &steps) { return build(steps); },
                                          retryOf(steps_),
                                          {LoadedSource::value(QStringLiteral("open step"), *openStep_),
                                           LoadedSource::value(QStringLiteral("layout"), full_),
                                           LoadedSource::value(QStringLiteral("project"), projectFacts_)});
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(loaded_);
    // A change of width just sets the value; the view watches it and makes the page again.
    followWide(this, [this] { full_.set(WideContext::isFull(this)); });
}

PlanTab::~PlanTab() = default;

void PlanTab::setProject(const Project &project) {
    // The copy has to be replaced before the facts are set: the change of facts can start a build,
    // and build() reads project_.
    project_ = project;
    projectFacts_.set(planFactsOf(project));
}

// None has two forms here: the tab is not shown and holds no value, or it holds one and the id in
// it is empty.
std::optional<QString> PlanTab::openStep() const {
    if (!openStep_) return std::nullopt;
    const QString &id = openStep_->value();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// The change comes back through the value's signal, which builds again.
void PlanTab::setOpenStep(std::optional<QString> id) {
    // A tab that is not shown has no value to write to, so the call then does nothing.
    if (openStep_) openStep_->set(id.value_or(QString()));
}

void PlanTab::setActive(bool active) {
    // Holding openStep_ is what being active means, so there is no separate flag to keep in step.
    // A repeated call changes nothing and does not touch the view's sources.
    if (active == this->active()) return;
    if (active) {
        // The value may be one that another tab of the project has kept, so the step opened there
        // is the open one here too.
        openStep_ = sharedState(c_, kPlanOpenStep, project_.id);
        loaded_->watch(LoadedSource::value(QStringLiteral("open step"), *openStep_));
    } else {
        // The view lets go of the value before it goes.
        loaded_->watch(LoadedSource{QStringLiteral("open step")});
        openStep_.reset();
    }
}

void PlanTab::tapped(const PlanStep &step, bool selected, bool inlineLayout) {
    // rowTap() decides from the step alone. A toggle folds the row again on a second tap in the
    // inline layout; beside the panel, a tap on the selected row sets the same id again, so the
    // panel stays.
    switch (rowTap(step)) {
    case RowTap::none: return;
    case RowTap::open: openPath(this, routes::pathWith(QStringLiteral("/step/"), step.id)); return;
    case RowTap::toggle:
        if (selected && inlineLayout)
            setOpenStep(std::nullopt);
        else
            setOpenStep(step.id);
        return;
    }
}

QWidget *PlanTab::tree(const QList<PlanStep> &steps, const std::optional<QString> &marked, bool inlineLayout) {
    auto *col = new Col(gap::section);
    col->setObjectName(QStringLiteral("planTree"));
    QPointer<PlanTab> self(this);
    const Doing doing = c_.doing();
    // The groups come in the order of planGroups(), and the steps inside one keep the order of the
    // list. A group without steps is left out with its heading.
    for (const PlanGroup &g : planGroups()) {
        QList<PlanStep> members;
        for (const PlanStep &s : steps)
            if (s.track == g.track) members << s;
        if (members.isEmpty()) continue;
        auto *group = new Col(gap::row);
        group->setObjectName(QStringLiteral("group:") + g.track);
        auto *head = new QWidget;
        auto *h = new QHBoxLayout(head);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(gap::row);
        h->addWidget(new IconTile(g.icon, QStringLiteral("grey"), 28), 0, Qt::AlignVCenter);
        h->addWidget(new ZdText(g.title, styles::rowTitle({}, 600)), 0, Qt::AlignVCenter);
        h->addStretch(1);
        // Counted over the group's own steps, where the summary card counts the whole plan.
        auto *count = new ZdText(groupLine(planCounts(members)), styles::caption());
        count->setObjectName(QStringLiteral("groupLine:") + g.track);
        count->setWrap(false);
        h->addWidget(count, 0, Qt::AlignVCenter);
        group->add(head);
        // Made as the card wants them: a long plan makes the rows near the view.
        Container *c = &c_;
        const Project project = project_;
        // The card may call this after tree() has returned, so it captures copies and a pointer to
        // the container, and no reference to a local. The selection is fixed in the same way: a
        // new one reaches the rows through a new build.
        const auto row = [self, doing, c, project, marked, inlineLayout](const PlanStep &s) -> QWidget * {
            const bool selected = marked && *marked == s.id;
            auto tap = [self, s, selected, inlineLayout] {
                if (self) self->tapped(s, selected, inlineLayout);
            };
            // Runs from the "Turn on" link. attempt() gets this tab as its context, so the tab is
            // checked first.
            auto turnOn = [self, doing, s] {
                if (!self) return;
                attempt(
                    self, [doing, s] { return stepAct(doing, s, QStringLiteral("bring_back")); },
                    QStringLiteral("Back in the plan"));
            };
            return new PlanStepRow(*c, project, s, selected, inlineLayout, tap, turnOn);
        };
        // The members are copied into the maker, since the local list ends with this round of the
        // loop. The index counts within the group, from 0, not within the whole plan.
        group->add(new ListCard(RowMaker{int(members.size()), [row, members](int i) { return row(members[i]); }}));
        col->add(group);
    }
    return col;
}

QWidget *PlanTab::build(const QList<PlanStep> &steps) {
    const PlanCounts counts = planCounts(steps);
    auto *summary = new Col(gap::group);
    summary->add(new LampBar(counts.total, counts.done, counts.working, counts.waiting, 8));
    // The bar above takes the total first and this line takes the done count first; both are plain
    // numbers, so a swap would compile and show wrong counts.
    summary->add(new StepsLine(counts.done, counts.total, counts.working, counts.waiting));
    auto *card = new ZdCard(summary);
    card->setObjectName(QStringLiteral("planSummary"));

    ZdButton *add = nullptr;
    if (project_.canChangePlan) {
        QPointer<PlanTab> self(this);
        const Doing doing = c_.doing();
        const QString projectId = project_.id;
        add = new ZdButton(
            QStringLiteral("Add a step"),
            [self, doing, projectId] {
                // The returned task is dropped here: a QCoro task that has started goes on by
                // itself, and the button has no use for the answer.
                if (self) addStep(self, doing, projectId);
            },
            Btn::grey, QStringLiteral("add"));
        add->setObjectName(QStringLiteral("addStep"));
    }
    // The button is one widget and can sit in one place, so this may be called once per build; the
    // two layouts below are exclusive.
    auto withButton = [add](QWidget *treeView) {
        auto *col = new Col(gap::block);
        col->add(treeView);
        if (add) col->add(planHBox({add}, 0));
        return col;
    };

    auto *page = new Col(gap::section);
    page->add(card);
    if (full_.value()) {
        // The panel's step is chosen by panelStep() and may differ from the open one. The tree
        // marks the step the panel shows, so the outlined row and the panel agree.
        const std::optional<PlanStep> chosen = panelStep(steps, openStep());
        const std::optional<QString> marked = chosen ? std::optional<QString>(chosen->id) : std::nullopt;
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(gap::wide);
        h->addWidget(withButton(tree(steps, marked, false)), 1, Qt::AlignTop);
        if (chosen) h->addWidget(new StepPanel(c_, project_, *chosen), 0, Qt::AlignTop);
        page->add(row);
    } else {
        // Here the open step is marked as it stands. An id that is not in the list matches no row,
        // and nothing is unfolded.
        page->add(withButton(tree(steps, openStep(), true)));
    }
    return page;
}

QCoro::Task<bool> addStep(QWidget *context, Doing ref, QString projectId) {
    // The keys given to the fields are the ones postNewStep() reads back from the values, so a key
    // renamed here has to be renamed there as well.
    Ask name = planFormField(QStringLiteral("name"), QStringLiteral("Name of the step"), AskKind::text, QString());
    Ask track =
        planFormField(QStringLiteral("track"), QStringLiteral("Where"), AskKind::choice, QStringLiteral("common"));
    track.choices = {{QStringLiteral("hardware"), QStringLiteral("Hardware")},
                     {QStringLiteral("software"), QStringLiteral("Software")},
                     {QStringLiteral("common"), QStringLiteral("Together")}};
    Ask check = planFormField(QStringLiteral("needs_check"), QStringLiteral("The checker must approve it"),
                              AskKind::toggle, false);
    const QList<Ask> asks{name, track, check};
    // One step per opened form, however often a lost answer is sent again.
    const CreateKey key;
    // The key is made outside this callback and copied in, so submitting the same form twice sends
    // the same key. Made inside, each try would count as a new step.
    AskSubmit submit = [ref, projectId, key](QVariantMap values) {
        return postNewStep(ref, projectId, std::move(values), key.headers());
    };
    auto form = askForm(context, QStringLiteral("Add the step"), asks, submit, QStringLiteral("Add a step"));
    const bool ok = co_await std::move(form);
    co_return ok;
}
