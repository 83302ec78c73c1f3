/*
 * Puts one or more server lists of tasks on screen as a single grouped list, with the chosen task
 * beside it when there is room. The constructor, a switch of view and a change of the org id all
 * lead to watchLists, which picks the readers and hands them to the base class through showLists.
 * What is shown is worked out on demand from lists_ and badPath_: state() tells loading, error or
 * data, and cards() gives the tasks. The groups, the ids and the names all start from cards(), so
 * the list and the pane beside it work from the same answer.
 */
#include "screens/task/task_list_screen.h"

#include "core/change_keys.h"
#include "core/container.h"
#include "core/session_values.h"
#include "data/readers.h"
#include "screens/task/task_lists.h"
#include "screens/task/task_screen.h"
#include "ui/kit/holder.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded.h"
#include "ui/kit/notes.h"
#include "ui/lists/split_view.h"
#include "ui/rows/status.h"
#include "ui/rows/task_widgets.h"
#include "ui/router/router_table.h"

#include <stdexcept>

namespace {

// Runs while the base class is being built, before c_ exists, so the container comes in as an
// argument. ownList is true when no path was given; only then are there a search and a "New task"
// button.
ScreenParams listParams(Container &c, const std::optional<QString> &title, bool ownList) {
    ScreenParams p;
    p.title = title.value_or(QStringLiteral("Tasks"));
    p.search = ownList;
    p.gap = gap::section;
    Container *container = &c;
    // Refreshing announces that the tasks changed and ends at once; it does not wait for the new
    // answers.
    p.onRefresh = [container]() -> QCoro::Task<void> {
        container->doing().changed({keys::tasks()});
        co_return;
    };
    if (ownList) {
        // The tap needs the button to open a path from, but the button does not exist yet while
        // its own callback is written. The shared holder is filled right after, and its QPointer
        // turns null when the button goes.
        auto holder = std::make_shared<QPointer<QWidget>>();
        auto *button = new NewButton(QStringLiteral("New task"), [holder] {
            if (*holder) openPath(*holder, QStringLiteral("/task/new"));
        });
        *holder = button;
        p.newButton = button;
    }
    return p;
}

const QString taskPrefix = QStringLiteral("/task/");

} // namespace

// One list in every form: the rows push their task until the width is full,
// then the task opens beside a list 560 wide.
TaskListScreen::TaskListScreen(Container &container, std::optional<QString> title, std::optional<QString> path,
                               QWidget *parent)
    : ListDetailScreen(listParams(container, title, !path),
                       Pane{.prefix = taskPrefix,
                            .nothingText = QStringLiteral("Choose a task to see it here."),
                            .nothingIcon = QStringLiteral("touch_app"),
                            .listWidth = 560},
                       parent, Views::one),
      c_(container), path_(std::move(path)) {
    QList<QWidget *> parts;
    // With a fixed path switcher_ stays null. That holds because setView returns early in that
    // case, so showSwitcher is not reached.
    if (!path_) {
        switcher_ = contentHolder();
        showSwitcher();
        parts << switcher_;
    }
    parts << wideSlot();
    side_ = new PaneList(parts, gap::section);
    setPullArea(side_->scrollArea());
    // Only the "all" list is built from the org id; the paths of "mine" do not contain it, so they
    // need no new look.
    connect(&c_.orgIdProvider(), &ObservableBase::changed, this, [this] {
        if (!path_ && view_ == QLatin1String("all")) watchLists();
    });
    watchLists();
    enterForm();
}

TaskListScreen::~TaskListScreen() = default;

void TaskListScreen::setView(const QString &view) {
    if (view == view_ || path_) return;
    // view_ must be set first: showSwitcher marks the selected view from it and watchLists picks
    // the paths from it.
    view_ = view;
    listChosen();
    showSwitcher();
    watchLists();
}

// The switcher keeps no state: it is made again with the view selected.
void TaskListScreen::showSwitcher() {
    QPointer<TaskListScreen> self(this);
    putInHolder(switcher_, new Switcher({{QStringLiteral("mine"), QStringLiteral("My tasks")},
                                         {QStringLiteral("all"), QStringLiteral("Everyone")}},
                                        view_, [self](const QVariant &v) {
                                            if (self) self->setView(v.toString());
                                        }));
}

// The view's lists combine into one (combineTaskLists); other lists are
// another view, shown anew.
void TaskListScreen::watchLists() {
    // "mine" gives two paths, "all" gives one, and a fixed path gives just itself.
    const QStringList paths = taskListPaths(path_, view_, c_.orgIdProvider().value());
    QList<ReaderHandle<QList<TaskCard>>> next;
    QString bad;
    for (const QString &p : paths) {
        // Any other path is never asked for.
        if (!isTaskListPath(p)) {
            bad = p;
            // One wrong path drops the readers gathered so far, so the screen shows an error and
            // not half a view.
            next.clear();
            break;
        }
        next.append(taskListProvider(c_, p));
    }
    // The same readers in the same order are left alone, which keeps the list on screen as it is.
    // The flag lets the first call through even if nothing differs from the empty members.
    if (listsShown_ && next == lists_ && bad == badPath_) return;
    listsShown_ = true;
    // Both members are set before showLists, because the state callback reads them whenever it is
    // called.
    lists_ = next;
    badPath_ = bad;
    QPointer<TaskListScreen> self(this);
    showLists(lists_, [self] { return self ? self->state() : LoadedState{}; });
}

// Neither error nor data set means still loading. The two are not set together, since
// combineTaskLists returns at the first error before it fills the cards.
LoadedState TaskListScreen::state() const {
    LoadedState s;
    if (!badPath_.isEmpty()) {
        s.error = std::make_exception_ptr(std::runtime_error("not a task list"));
        return s;
    }
    QList<TaskListState> states;
    for (const auto &r : lists_)
        states.append({r->value().has_value(), r->value().value_or(QList<TaskCard>{}), r->error()});
    const CombinedTasks combined = combineTaskLists(states);
    s.error = combined.error;
    s.hasData = combined.cards.has_value();
    return s;
}

// No value means loading or failed; an empty list is a real answer with no tasks in it. The
// callers treat the two differently.
std::optional<QList<TaskCard>> TaskListScreen::cards() const {
    if (!badPath_.isEmpty()) return std::nullopt;
    QList<TaskListState> states;
    for (const auto &r : lists_)
        states.append({r->value().has_value(), r->value().value_or(QList<TaskCard>{}), r->error()});
    return combineTaskLists(states).cards;
}

QWidget *TaskListScreen::wideList(bool) { return side_; }

QWidget *TaskListScreen::wideView() {
    const auto list = cards();
    if (!list) return nullptr;
    // An empty list that another screen chose gets a plain note; the user's own views leave their
    // empty text to TaskGroups.
    if (path_ && list->isEmpty()) return new EmptyNote(QStringLiteral("Nothing here."), QStringLiteral("check_circle"));
    auto *groups =
        new TaskGroups(*list, c_.myIdProvider().value(), showsAssignee(), true, QStringLiteral("No open tasks."));
    // Every row, also those a long list makes as it is scrolled and those of later updates.
    QPointer<TaskListScreen> self(this);
    groups->setOnNewRow([self](TaskRow *row) {
        if (self) self->wireRows({row});
    });
    return groups;
}

// view_ stays "mine" when a path is fixed, so the path has to be tested too.
bool TaskListScreen::showsAssignee() const { return path_.has_value() || view_ == QLatin1String("all"); }

// Rows open through the nearest Opener; each row follows which task is open.
void TaskListScreen::wireRows(const QList<TaskRow *> &rows) {
    for (TaskRow *row : rows) {
        // The tap and the open mark share this path, so a row lights up for exactly the task it
        // opens.
        const QString p = routes::pathWith(taskPrefix, row->taskId());
        QPointer<TaskRow> r(row);
        row->setOnTap([r, p] {
            if (r) openPath(r, p);
        });
        watchOpenHere(row, p, [r](bool open) {
            if (r) {
                r->setSelectedState(open);
                r->update();
            }
        });
    }
}

// A new value changes only the rows whose task changed.
bool TaskListScreen::updateView(QWidget *view) {
    auto *groups = qobject_cast<TaskGroups *>(view);
    const auto list = cards();
    // An EmptyNote fails the cast, so a list that was empty before is not updated in place.
    if (!groups || !list) return false;
    return groups->update(*list, c_.myIdProvider().value());
}

// The rows in the order the groups show them (the first is the top row, not
// the answer's first); a task deleted from the pane is never chosen again.
std::optional<QStringList> TaskListScreen::listedIds() const {
    const auto list = cards();
    if (!list) return std::nullopt;
    QStringList ids;
    for (const TaskGroup &group : groupTasks(*list, c_.myIdProvider().value()))
        for (const TaskCard &t : group.second)
            if (!deleted_.contains(t.id)) ids << t.id;
    return ids;
}

// Looks through the cards as they came, without leaving out deleted ids as listedIds does.
std::optional<QString> TaskListScreen::nameOf(const QString &id) const {
    if (const auto list = cards())
        for (const TaskCard &t : *list)
            if (t.id == id) return t.title;
    return std::nullopt;
}

QWidget *TaskListScreen::recordScreen(const QString &id) {
    auto *screen = new TaskScreen(c_, id);
    // The id is kept for as long as this screen lives, also after a switch of view, so a list that
    // still holds the task cannot bring it back.
    connect(screen, &TaskScreen::deleted, this, [this](const QString &gone) { deleted_.insert(gone); });
    return screen;
}

// Only the single task is read again; the lists keep their values.
void TaskListScreen::readAgain(const QString &id) { taskProvider(c_, id)->invalidate(); }

// Null when nothing is open beside the list, or when the pane holds another kind of screen.
TaskScreen *TaskListScreen::detailScreen() const {
    Detail *detail = openDetail();
    return detail ? qobject_cast<TaskScreen *>(detail->screen()) : nullptr;
}
