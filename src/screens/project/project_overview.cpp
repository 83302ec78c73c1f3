/*
 * Shows a project's overview as a view built from two readers, the overview and the steps,
 * together with the owner flag, the user's own id and the window width. The constructor sets up
 * the readers and hands them to loadedOver with build as the function that makes the view. Each
 * build creates new widgets and stores pointers to the sections in members, which the getters give
 * out. Which steps count as at work, their lamps and the summary line of the lists are decided in
 * project_rules. Taps leave the tab as a path, or through the two callbacks given to the
 * constructor.
 */
#include "screens/project/project_overview.h"

#include "core/container.h"
#include "core/format.h"
#include "data/readers.h"
#include "screens/project/project_rules.h"
#include "ui/kit/card.h"
#include "ui/kit/icon.h"
#include "ui/kit/layout.h"
#include "ui/kit/link_text.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/marks.h"
#include "ui/kit/notes.h"
#include "ui/kit/row.h"
#include "ui/kit/text.h"
#include "ui/kit/wide.h"
#include "ui/lists/cols.h"
#include "ui/lists/split_view.h"
#include "ui/rows/project_widgets.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/screen_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// ---------------------------------------------------------------- StepRow

StepRow::StepRow(const PlanStep &step, std::function<void(const QString &)> open, QWidget *parent)
    : ZdTappable(parent), lamp_(stepRowLamp(step)) {
    // A step waiting for its check shows its track without a count. Any other step with tasks gets
    // both: hardware with 2 of 5 tasks done reads "Hardware · 2 of 5 tasks".
    const bool waiting = step.state == PlanStep::waitingCheck;
    QStringList parts{trackWord(step.track)};
    if (step.taskTotal > 0 && !waiting)
        parts << QStringLiteral("%1 of %2 tasks").arg(step.taskDone).arg(step.taskTotal);
    detail_ = parts.join(QStringLiteral(" · "));

    setShapeRadius(0);
    setAccessibleName(step.name);
    auto *row = new QHBoxLayout(this);
    // A step row's padding, as the plan tree's rows have it.
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(0);
    row->addWidget(new StatusLamp(lamp_.key, 36, step.kind == QLatin1String("check")), 0, Qt::AlignVCenter);
    row->addSpacing(gap::group);
    auto *col = new Col(gap::tight);
    col->add(new ZdText(step.name, styles::rowTitle()));
    // A waiting step stands out with a chip where the others have a plain word. The cast gives
    // both branches of the conditional one type, as the two widget classes have no common one the
    // compiler would pick.
    QWidget *mark = waiting ? static_cast<QWidget *>(new StatusChip(lamp_)) : new StatusWord(lamp_, 14);
    col->add(wrapLine({mark, new ZdText(detail_, styles::bodySmall(role(&ZdColors::muted)))}, gap::row, gap::tight));
    row->addWidget(col, 1);
    row->addSpacing(gap::small);
    row->addWidget(new ZdIcon(QStringLiteral("chevron_right"), 24, role(&ZdColors::muted)), 0, Qt::AlignVCenter);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The name and the detail line can wrap, so the height depends on the width, and the policy
    // says so.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // The path is worked out now and captured by value, so a tap does not need the step, which is
    // only a reference during construction.
    const QString path = routes::pathWith(QStringLiteral("/step/"), step.id);
    setOnTap([open, path] {
        if (open) open(path);
    });
}

// ---------------------------------------------------------------- the tab

ProjectOverviewTab::ProjectOverviewTab(Container &container, const QString &projectId, OnTab onTab,
                                       std::function<void()> onChangePeople, QWidget *parent)
    : QWidget(parent), container_(container), projectId_(projectId), onTab_(std::move(onTab)),
      onChangePeople_(std::move(onChangePeople)) {
    // The readers and the first width are set before loadedOver is called, because it takes them
    // as its sources.
    overview_ = projectOverviewProvider(container_, projectId_);
    steps_ = stepsProvider(container_, projectId_);
    wide_.set(isWideWindow(this));
    followWide(this, [this] { wide_.set(isWideWindow(this)); });
    auto *loaded = loadedOver<ProjectOverview>(
        overview_, [this](const ProjectOverview &o) { return build(o); }, retryOf(overview_),
        {LoadedSource::reader(QStringLiteral("steps"), steps_),
         LoadedSource::value(QStringLiteral("owner"), container_.isOwnerProvider()),
         LoadedSource::value(QStringLiteral("me"), container_.myIdProvider()),
         LoadedSource::value(QStringLiteral("wide"), wide_)});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(loaded);
}

// The parts are made in reading order and put together only at the end, since wide and narrow
// windows arrange the same parts differently. The section pointers are stored last and describe
// the newest view; working_, people_ and change_ turn null by themselves when their widgets are
// deleted.
QWidget *ProjectOverviewTab::build(const ProjectOverview &overview) {
    const bool wide = wide_.value();
    const Project &p = overview.project;
    const bool owner = container_.isOwnerProvider().value();
    const QString me = container_.myIdProvider().value();
    const bool closed = p.status == Project::closed;
    // The callbacks below hold the tab through this pointer, so a tap that arrives after the tab
    // is gone does nothing.
    QPointer<ProjectOverviewTab> self(this);
    auto push = [self](const QString &path) {
        if (!self) return;
        if (Navigation *nav = Navigation::of(self)) nav->push(path);
    };
    auto open = [self](const QString &path) {
        if (self) openPath(self, path);
    };

    // 1. Notices.
    notices_.clear();
    // Closed and on hold are values of one status, so at most one of these two boxes appears. The
    // project's warnings follow it in either case, in the order they came.
    if (closed)
        notices_ << new InfoBox(QStringLiteral("lock"), QStringLiteral("This project is closed"), {},
                                QStringLiteral("grey"));
    else if (p.status == QLatin1String("on_hold"))
        notices_ << new InfoBox(QStringLiteral("pause"), QStringLiteral("This project is on hold"), {},
                                QStringLiteral("grey"));
    for (const QString &w : p.warnings)
        notices_ << new InfoBox(QStringLiteral("warning_amber"), w, {}, QStringLiteral("amber"));

    // 2. Steps card.
    auto *stepsBody = new Col(gap::row);
    stepsBody->add(new ZdText(QStringLiteral("Steps"), styles::rowTitle({}, 600)));
    stepsBody->add(new LampBar(p.stepsTotal, p.stepsDone, p.stepsWorking, p.stepsWaiting, 8));
    stepsBody->add(new StepsLine(p.stepsDone, p.stepsTotal, p.stepsWorking, p.stepsWaiting));
    // The number is the plan's place in project_tab::words(), so the two must change together.
    auto *planLink = new LinkText(QStringLiteral("Open the plan"), [self] {
        if (self && self->onTab_) self->onTab_(1);
    });
    auto *linkRow = new QWidget;
    auto *linkLay = new QHBoxLayout(linkRow);
    linkLay->setContentsMargins(-4, 0, 0, 0);
    linkLay->addWidget(planLink);
    linkLay->addStretch(1);
    stepsBody->add(linkRow);
    auto *stepsCard = new ZdCard(stepsBody);

    // 3. Working now (nothing while the steps load or when they failed).
    const QList<PlanStep> now = steps_->value() ? workingNow(*steps_->value()) : QList<PlanStep>{};
    // Stays null when no step is at work, and workingNowSection() then returns null as well.
    QWidget *working = nullptr;
    if (!now.isEmpty()) {
        QList<QWidget *> rows;
        for (const PlanStep &s : now) rows << new StepRow(s, open);
        working = new Col(gap::row, {new GroupTitle(QStringLiteral("Working now")), new ListCard(rows)});
    }

    // 4. People.
    QWidget *change = nullptr;
    // The same condition as the "people" entry in projectMenu: an owner, and a project that is not
    // closed. Otherwise the title gets a null link.
    if (owner && !closed) {
        change = new LinkText(QStringLiteral("Change"), [self] {
            if (self && self->onChangePeople_) self->onChangePeople_();
        });
    }
    auto person = [](const UserBrief &u, const QString &what) {
        RowOptions o;
        o.subtitle = what;
        o.leading = Avatar::of(u, 40);
        return static_cast<QWidget *>(new ZdRow(u.fullName, o));
    };
    QList<QWidget *> peopleRows;
    peopleRows << person(p.manager, QStringLiteral("Manager"));
    for (const UserBrief &h : p.helpers) peopleRows << person(h, QStringLiteral("Helper"));
    // The CEO wording needs both an owner as reader and that reader being the checker. An owner
    // looking at another checker, or a checker who is not an owner, gets the plain line.
    if (p.checker)
        peopleRows << person(*p.checker, owner && p.checker->id == me ? QStringLiteral("CEO, checks the check steps")
                                                                      : QStringLiteral("Checks the check steps"));
    auto *people =
        new Col(gap::row, {new GroupTitle(QStringLiteral("People"), std::nullopt, change), new ListCard(peopleRows)});

    // 5. Also in this project.
    auto link = [push](const QString &icon, const QString &title, const QString &subtitle, const QString &path) {
        RowOptions o;
        o.subtitle = subtitle;
        o.leading = new IconTile(icon, QStringLiteral("grey"), 40);
        o.onTap = [push, path] { push(path); };
        return static_cast<QWidget *>(new ZdRow(title, o));
    };
    const QString meetingsLine = overview.lastMeeting
                                     ? QStringLiteral("Last: ") + fmt::day(overview.lastMeeting->heldOn)
                                     : QStringLiteral("None yet");
    auto *also = new Col(
        10, {new GroupTitle(QStringLiteral("Also in this project")),
             new ListCard({link(QStringLiteral("notes"), QStringLiteral("Meeting notes"), meetingsLine,
                                routes::pathWith(QStringLiteral("/project/"), p.id, QStringLiteral("/meetings"))),
                           link(QStringLiteral("format_list_bulleted"), QStringLiteral("Material and component lists"),
                                listsLine(overview.lists),
                                routes::pathWith(QStringLiteral("/project/"), p.id, QStringLiteral("/lists"))),
                           link(QStringLiteral("history"), QStringLiteral("History"),
                                QStringLiteral("Every step and who moved it"),
                                routes::pathWith(QStringLiteral("/project/"), p.id, QStringLiteral("/history")))})});

    QWidget *content;
    // Both branches start from a copy of notices_, so adding the other blocks leaves the member
    // with the notices alone. Wide moves the people and the links to a second column; narrow
    // stacks them under the steps.
    if (wide) {
        QList<QWidget *> left = notices_;
        left << stepsCard << working;
        // 22 between the blocks of a column, as on the other tab pages.
        content = new Cols({ColSpec{left, std::nullopt, 22}, ColSpec{{people, also}, 420, 22}}, gap::wide, 360);
    } else {
        QList<QWidget *> all = notices_;
        all << stepsCard << working << people << also;
        content = new Col(gap::wide, all);
    }
    working_ = working;
    people_ = people;
    change_ = change;
    return content;
}
