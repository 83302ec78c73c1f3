/*
 * Builds the sections of the home dashboard from values handed in: the user's tasks, waiting rows,
 * projects, the team and a failed load. myTasks ranks the tasks with the home rules and puts its
 * part together from group, nextJob and tiles3. A tap leaves either through the row environment's
 * openPath or through the Navigation found from the context widget; follow picks the way by the
 * target's kind. Callbacks that need the context hold it in a QPointer, so a tap after that widget
 * is gone does nothing. waitSection, projects and teamToday return null when they have nothing to
 * show, so a caller must check first.
 */
#include "screens/home/home_parts.h"

#include "core/format.h"
#include "data/task_list_paths.h"
#include "ui/kit/kit.h"
#include "ui/lists/split_view.h"
#include "ui/rows/project_widgets.h"
#include "ui/rows/status.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/screen_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

// Does nothing when the context is null or no Navigation is found from it. The heading and the
// server list travel inside the pushed location itself.
void openTaskList(QWidget *context, const QString &title, const QString &path) {
    if (Navigation *nav = context ? Navigation::of(context) : nullptr) nav->push(home::taskListLocation(title, path));
}

namespace home {

namespace {

// The link needs both a total and a bucket, and a total above the number of rows here: 5 tasks
// with a total of 12 give "See all 12", 5 with a total of 5 give no link. A caller that passes no
// total switches the link off.
QWidget *group(const QString &title, const QList<TaskCard> &tasks, std::optional<int> total, const QString &bucket,
               const RowEnv &env, QWidget *context) {
    QWidget *link = nullptr;
    if (total && !bucket.isEmpty() && tasks.size() < *total) {
        QPointer<QWidget> ctx(context);
        const QString path = task_lists::mineIn(bucket);
        link = new LinkText(QStringLiteral("See all %1").arg(*total), [ctx, title, path] {
            if (ctx) openTaskList(ctx, title, path);
        });
    }
    QList<QWidget *> rows;
    for (const TaskCard &t : tasks) rows << new TaskRow(t, false, true, t.createdBy.id != env.me, env);
    return new Col(gap::row, {new GroupTitle(title, std::nullopt, link), new ListCard(rows)});
}

// The same rows as in group, without heading or card, for the owner's wide list. A change to how a
// task row is made belongs in both places.
QList<QWidget *> rowsOf(const QList<TaskCard> &tasks, const RowEnv &env) {
    QList<QWidget *> rows;
    for (const TaskCard &t : tasks) rows << new TaskRow(t, false, true, t.createdBy.id != env.me, env);
    return rows;
}

// The coloured head of "Your next job".
class JobBand : public QWidget {
public:
    JobBand() {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(gap::block, gap::row, gap::group, gap::row);
        row->setSpacing(gap::item);
        const ColorFn white = [](const ZdColors &z) { return z.onBand; };
        row->addWidget(new ZdIcon(QStringLiteral("flag"), 20, white));
        auto *t = new ZdText(QStringLiteral("Your next job"), styles::body(white, 600));
        t->setWrap(false);
        row->addWidget(t, 1);
        row->addWidget(new ZdIcon(QStringLiteral("chevron_right"), 20, white));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        // The rounded shape runs 14 pixels past the bottom and the clip cuts it off there, so the
        // top corners are round while the bottom edge is straight where the card's body follows.
        // The overrun must not fall below the radius of 13, or the lower curves would show inside
        // the band.
        path.addRoundedRect(r.adjusted(1, 1, -1, 14), 13, 13);
        p.setClipRect(rect());
        p.fillPath(path, zdc(this).band);
    }
};

class Bar : public QWidget {
public:
    // The fixed height of 6 is twice the radius used in painting, which gives half-round ends;
    // change the two together.
    explicit Bar(qreal share) : share_(share) { setFixedHeight(6); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(zdc(this).fill);
        p.drawRoundedRect(rect(), 3, 3);
        p.setBrush(zdc(this).lamp(QStringLiteral("working")).strong);
        // The share is clamped to 0 to 1, so the filled part cannot run past the track: 3 of 4 on
        // a bar 200 pixels wide fills 150.
        p.drawRoundedRect(QRectF(0, 0, width() * qBound(0.0, share_, 1.0), height()), 3, 3);
    }

private:
    qreal share_;
};

// Boxes of one width make the facts stand in columns when their line wraps. The widget inside
// keeps to the left and is not stretched to the box.
QWidget *boxed(QWidget *w, int width) {
    auto *box = new QWidget;
    box->setFixedWidth(width);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(w, 0, Qt::AlignLeft);
    return box;
}

class TileCard : public QWidget {
public:
    TileCard(const QString &key, int value, const QString &label) {
        auto *col = new QVBoxLayout(this);
        // 14 at the sides: the tile's own inset, between a row's and a card's.
        col->setContentsMargins(14, gap::group, 14, gap::group);
        col->setSpacing(gap::tight);
        auto *top = new QHBoxLayout;
        top->setSpacing(gap::item);
        top->addWidget(new StatusLamp(key, 24));
        Ts big = styles::sheetTitle();
        auto *n = new ZdText(QString::number(value), big);
        n->setWrap(false);
        n->setObjectName(QStringLiteral("tileValue"));
        top->addWidget(n, 1);
        col->addLayout(top);
        auto *l = new ZdText(label, styles::bodySmall(role(&ZdColors::muted)));
        l->setWrap(false);
        col->addWidget(l);
        // The tile takes whatever width the row gives it but keeps its own height, so a taller
        // page does not stretch it.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(zdc(this).line, 1));
        p.setBrush(zdc(this).surface);
        // The half-pixel inset centres the 1 pixel outline on whole pixels; without it the line
        // would straddle two pixels, and its outer half would be cut at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

// A null context stops every kind, also open, which would not need it. The caller's callback
// relies on this when its widget is already gone.
void follow(QWidget *context, const Target &target, const RowEnv &env) {
    if (!context) return;
    switch (target.kind) {
    case Target::Kind::open: env.openPath(target.path); break;
    case Target::Kind::list: openTaskList(context, target.title, target.path); break;
    case Target::Kind::go:
        if (Navigation *nav = Navigation::of(context)) nav->go(target.path);
        break;
    case Target::Kind::push:
        if (Navigation *nav = Navigation::of(context)) nav->push(target.path);
        break;
    }
}

// The owner gets one ranked list with at most one link under it. Others get the next job, the
// three tiles, and the remaining tasks split into "Today" and "Not started". The groups for held
// and finished tasks follow for both.
QWidget *myTasks(const MyWork &work, const QDateTime &now, bool isOwner, bool wide, const RowEnv &env,
                 QWidget *context) {
    QList<TaskCard> ranked = rankedOpen(work, now);
    // The note looks at the counts of held and finished tasks, not at their lists, so it stays
    // away while either count says there is something.
    if (ranked.isEmpty() && work.onHold.count == 0 && work.waitingApproval.count == 0)
        return new EmptyNote(
            QStringLiteral("No tasks for you right now. New ones show up here the moment someone gives you one."),
            QStringLiteral("check_circle"));
    // This has to be worked out before nextJob takes the first task out of the list. With 6 open
    // tasks and 6 listed, asking afterwards would compare 6 with 5 and offer a link although
    // everything is on the page.
    const bool allShown = allOpenShown(work, ranked);
    QList<QWidget *> parts;
    if (isOwner) {
        if (!ranked.isEmpty())
            parts << (wide ? static_cast<QWidget *>(new ListCard(rowsOf(ranked, env)))
                           : group(QStringLiteral("My tasks"), ranked, std::nullopt, {}, env, context));
        if (!allShown) {
            QPointer<QWidget> ctx(context);
            // The link covers both open buckets, so it adds their counts and opens the list of the
            // user's tasks instead of a single bucket: 7 to do and 2 in progress give "See all 9".
            const int n = work.todo.count + work.inProgress.count;
            parts << new LinkText(QStringLiteral("See all %1").arg(n), [ctx] {
                if (ctx) openTaskList(ctx, QStringLiteral("My tasks"), task_lists::mine());
            });
        }
    } else {
        // Ranks 0 to 2 are late, in progress or due by today. The list is sorted, so if its first
        // task has rank 3, none qualifies and there is no next job. Taking the task out keeps it
        // from appearing again under "Today".
        if (!ranked.isEmpty() && rank(ranked.first(), now) <= 2) parts << nextJob(ranked.takeFirst(), now, env);
        parts << tiles3(tileCounts(work));
        QList<TaskCard> today, later;
        // Sorting was done before, so both halves keep the ranked order. The limit of 3 must match
        // the one rank gives to tasks without a due day or with a later one.
        for (const TaskCard &t : ranked) (rank(t, now) < 3 ? today : later) << t;
        if (!today.isEmpty()) parts << group(QStringLiteral("Today"), today, std::nullopt, {}, env, context);
        // These are to-do tasks, since a task in progress ranks 1 or 0, so the total is the to-do
        // count alone.
        if (!later.isEmpty())
            parts << group(QStringLiteral("Not started"), later,
                           allShown ? std::nullopt : std::optional<int>(work.todo.count), QStringLiteral("todo"), env,
                           context);
    }
    if (!work.onHold.tasks.isEmpty())
        parts << group(QStringLiteral("On hold"), work.onHold.tasks, work.onHold.count, QStringLiteral("on_hold"), env,
                       context);
    if (!work.waitingApproval.tasks.isEmpty())
        parts << group(QStringLiteral("Finished, waiting for check"), work.waitingApproval.tasks,
                       work.waitingApproval.count, QStringLiteral("waiting_approval"), env, context);
    auto *col = new Col(gap::wide, parts);
    col->setObjectName(QStringLiteral("myTasks"));
    return col;
}

// The whole card is one tap target that opens the task. Project, step and due facts appear when
// the task has them; the giver's name is always there.
QWidget *nextJob(const TaskCard &task, const QDateTime &now, const RowEnv &env) {
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(gap::block, gap::group, gap::block, gap::block);
    col->setSpacing(gap::row);
    const bool general = isGeneral(task);
    // An exact due time wins over a plain due date, and a date alone counts from local midnight.
    const auto due = task.dueAt     ? std::optional<QDateTime>(task.dueAt->toLocalTime())
                     : task.dueDate ? std::optional<QDateTime>(QDateTime(*task.dueDate, QTime(0, 0)))
                                    : std::nullopt;
    QList<QWidget *> chips{new StatusChip(taskLamp(task)),
                           general ? new KindChip(QStringLiteral("General work"), QStringLiteral("work"))
                                   : new KindChip(QStringLiteral("Project work"), QStringLiteral("folder"))};
    // A task can be marked overdue without carrying a due moment; then there is no "Since" to
    // show.
    if (task.isOverdue && due) chips << new ZdText("Since " + fmt::nearDay(*due, now).toLower(), styles::caption());
    col->addWidget(wrapLine(chips, gap::item, gap::small));
    col->addWidget(new ZdText(task.title, styles::cardTitle()));
    QList<QWidget *> facts;
    if (!general) facts << boxed(new Fact(QStringLiteral("folder"), task.project.name), 150);
    if (task.step) facts << boxed(new Fact(QStringLiteral("list"), task.step->name), 150);
    if (const auto d = dueText(task, now))
        facts << boxed(new Fact(QStringLiteral("event"), *d, task.isOverdue ? role(&ZdColors::danger) : ColorFn{}),
                       150);
    facts << boxed(new Fact({}, "From " + fmt::firstName(task.createdBy.fullName), {}, Avatar::of(task.createdBy, 22)),
                   150);
    col->addWidget(wrapLine(facts, gap::block, gap::item));
    // This check also protects the division below: a task without a checklist has a total of 0.
    if (task.checklistTotal > 0) {
        auto *line = new QHBoxLayout;
        line->setSpacing(gap::small);
        line->addWidget(new ZdIcon(QStringLiteral("checklist"), 18, role(&ZdColors::muted)));
        line->addWidget(new ZdText(QStringLiteral("Checklist"), styles::caption()), 1);
        line->addWidget(new ZdText(QStringLiteral("%1 of %2").arg(task.checklistDone).arg(task.checklistTotal),
                                   styles::caption({}, 600)));
        col->addLayout(line);
        col->addWidget(new Bar(qreal(task.checklistDone) / task.checklistTotal));
    }
    // No gap here and no card margins below, so the band reaches the card's edges; the body brings
    // its own margins.
    auto *inner = new Col(0, {new JobBand, body});
    const QString path = routes::pathWith(QStringLiteral("/task/"), task.id);
    // The callback runs long after this call has returned, so it keeps a copy of the environment
    // and not the caller's reference.
    RowEnv e = env;
    auto *card = new ZdCard(inner, QMargins(0, 0, 0, 0), [e, path] { e.openPath(path); });
    card->setAccessibleName("Your next job: " + task.title);
    card->setObjectName(QStringLiteral("nextJob"));
    return card;
}

QWidget *tiles3(const TileCounts &counts) {
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("tiles3"));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::item);
    // Equal stretch gives the three tiles the same share of the width, whatever their labels.
    row->addWidget(new TileCard(QStringLiteral("late"), counts.late, QStringLiteral("Late")), 1);
    row->addWidget(new TileCard(QStringLiteral("working"), counts.today, QStringLiteral("For today")), 1);
    row->addWidget(new TileCard(QStringLiteral("todo"), counts.notStarted, QStringLiteral("Not started")), 1);
    return w;
}

// The heading's number is the sum of the rows' counts, not the number of rows: rows with counts 2,
// 1 and 0 show 3. The object name also depends on withCount, so the flag tells the two sections
// apart.
QWidget *waitSection(const QString &title, const QList<WaitItem> &items, bool withCount, const RowEnv &env,
                     QWidget *context) {
    if (items.isEmpty()) return nullptr;
    QPointer<QWidget> ctx(context);
    QList<QWidget *> rows;
    int total = 0;
    for (const WaitItem &i : items) {
        total += i.count;
        const Target t = i.target;
        auto *row = new WaitRow(
            i.icon, i.title, i.subtitle, [ctx, t, env] { follow(ctx, t, env); }, i.tone);
        // Long titles wrap on narrow phones instead of widening the page.
        row->setSizePolicy(QSizePolicy::Ignored, row->sizePolicy().verticalPolicy());
        rows << row;
    }
    auto *col = new Col(
        gap::row, {new GroupTitle(title, withCount ? std::optional<int>(total) : std::nullopt), new ListCard(rows)});
    col->setObjectName(withCount ? QStringLiteral("waitingForYou") : QStringLiteral("tasksYouGave"));
    return col;
}

QWidget *projects(const QList<Project> &list, const RowEnv &env, QWidget *context) {
    if (list.isEmpty()) return nullptr;
    QPointer<QWidget> ctx(context);
    auto *all = new LinkText(QStringLiteral("All projects"), [ctx] {
        if (Navigation *nav = ctx ? Navigation::of(ctx) : nullptr) nav->go(QStringLiteral("/projects"));
    });
    QList<QWidget *> cards;
    // At most three projects are shown, in the order given; the link leads to the rest.
    for (const Project &p : list.mid(0, 3)) cards << new ProjectCard(p, env);
    auto *col = new Col(gap::row, {new GroupTitle(QStringLiteral("Projects"), std::nullopt, all), new ListCard(cards)});
    col->setObjectName(QStringLiteral("projects"));
    return col;
}

QWidget *teamToday(const OrgOverview &overview, QWidget *context) {
    if (overview.people.isEmpty()) return nullptr;
    QPointer<QWidget> ctx(context);
    QList<QWidget *> rows;
    for (const OverviewPerson &p : overview.people) {
        // Late work outranks open work: a person with 2 overdue and 5 open shows "2 late", and
        // "All done" needs both numbers at 0.
        const Lamp lamp = p.overdue > 0 ? Lamp{"late", QStringLiteral("%1 late").arg(p.overdue)}
                          : p.open > 0  ? Lamp{"working", QStringLiteral("%1 open").arg(p.open)}
                                        : Lamp{"done", QStringLiteral("All done")};
        QList<QWidget *> chips{new StatusChip(lamp)};
        // The week's number is left out at 0 so that a quiet week does not read as a result.
        if (p.doneThisWeek > 0)
            chips << new ZdText(QStringLiteral("%1 done this week").arg(p.doneThisWeek), styles::caption());
        const QString path = routes::pathWith(QStringLiteral("/stats/person/"), p.user.id);
        rows << new ZdRow(p.user.fullName, RowOptions{.leading = Avatar::of(p.user, 40),
                                                      .onTap =
                                                          [ctx, path] {
                                                              if (Navigation *nav = ctx ? Navigation::of(ctx) : nullptr)
                                                                  nav->push(path);
                                                          },
                                                      .titleWeight = 500,
                                                      .chips = wrapLine(chips, gap::item, gap::tight)});
    }
    auto *col = new Col(gap::row, {new GroupTitle(QStringLiteral("Team today")), new ListCard(rows)});
    col->setObjectName(QStringLiteral("teamToday"));
    return col;
}

// With an empty title the heading is left out altogether, so no empty line or gap stands over the
// card. The object name is the same in both cases.
QWidget *failedSection(const QString &title, const std::exception_ptr &error, std::function<void()> retry) {
    auto *card = new ZdCard(Loaded::errorView(error, std::move(retry)), QMargins(gap::block, 0, gap::block, 0));
    auto *col = title.isEmpty() ? new Col(gap::row, {card}) : new Col(gap::row, {new GroupTitle(title), card});
    col->setObjectName(QStringLiteral("failedSection"));
    return col;
}

} // namespace home
