#include "screens/task/task_list_screen.h"

#include "core/change_keys.h"
#include "core/container.h"
#include "core/session_values.h"
#include "data/readers.h"
#include "screens/task/task_lists.h"
#include "screens/task/task_screen.h"
#include "ui/kit/card.h"
#include "ui/kit/holder.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded.h"
#include "ui/kit/notes.h"
#include "ui/lists/split_view.h"
#include "ui/rows/status.h"
#include "ui/rows/task_widgets.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/window_size.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

ScreenParams listParams(Container &c, const std::optional<QString> &title, bool ownList, QWidget *body) {
    ScreenParams p;
    p.title = title.value_or(QStringLiteral("Tasks"));
    p.search = ownList;
    p.body = body;
    p.gap = gap::section;
    Container *container = &c;
    p.onRefresh = [container]() -> QCoro::Task<void> {
        container->doing().changed({keys::tasks()});
        co_return;
    };
    if (ownList) {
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
// Which view a list was built for: another view is built anew.
const char *const viewKey = "zdTaskView";

// The detail side's card: a bordered surface with corners of 14.
QWidget *detailCard(QWidget *detail) {
    auto *card = new ZdCard(detail, QMargins(0, 0, 0, 0));
    return card;
}

} // namespace

TaskListScreen::TaskListScreen(Container &container, std::optional<QString> title, std::optional<QString> path,
                               QWidget *parent)
    : Screen(listParams(container, title, !path, new QWidget), parent), c_(container), path_(std::move(path)) {
    body_ = params().body;
    auto state = [this] {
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
    };
    auto retry = [this] {
        for (const auto &r : lists_) r->invalidate();
    };
    // The lists combine into one state (combineTaskLists), so no one reader's state is the
    // view's; each list is a source of it (watchLists).
    loaded_ = new Loaded(
        state, [this] { return listView(); }, retry);
    loaded_->setUpdater([this](QWidget *content) { return updateView(content); });
    QList<QWidget *> parts;
    if (!path_) {
        switcher_ = contentHolder();
        showSwitcher();
        parts << switcher_;
    }
    parts << loaded_;
    pane_ = new PaneList(parts, gap::section);
    opener_ = new Opener([this](const QString &p) {
        if (!full_) return false;
        const auto id = idIn(p, taskPrefix);
        if (!id) return false;
        choice_.choose(*id);
        return true;
    });
    // A task that left the list stays in the pane, as it is now.
    choice_.setReadAgain([this](const QString &id) { taskProvider(c_, id)->invalidate(); });
    connect(&choice_, &PaneChoice::changed, this, &TaskListScreen::refreshOpen);
    opener_->setContent(pane_);
    setPullArea(pane_->scrollArea());
    auto *lay = new QVBoxLayout(body_);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(opener_);
    connect(&c_.orgIdProvider(), &ObservableBase::changed, this, [this] {
        if (!path_ && view_ == QLatin1String("all")) watchLists();
    });
    watchLists();
}

TaskListScreen::~TaskListScreen() = default;

void TaskListScreen::setView(const QString &view) {
    if (view == view_ || path_) return;
    view_ = view;
    choice_.followList();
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

void TaskListScreen::watchLists() {
    const QStringList paths = taskListPaths(path_, view_, c_.orgIdProvider().value());
    QList<ReaderHandle<QList<TaskCard>>> next;
    badPath_.clear();
    for (const QString &p : paths) {
        // Any other path is never asked for.
        if (!isTaskListPath(p)) {
            badPath_ = p;
            next.clear();
            break;
        }
        next.append(taskListProvider(c_, p));
    }
    const qsizetype before = lists_.size();
    lists_ = next;
    QList<ReaderBase *> readers;
    for (const auto &r : lists_) readers << r.get();
    choice_.setLists(readers);
    // Each list is a source under its place; a place left empty lets go.
    for (qsizetype i = 0; i < qMax(before, lists_.size()); ++i)
        loaded_->watchReader(QStringLiteral("list%1").arg(i), lists_.value(i));
    for (const auto &r : lists_)
        connect(r.get(), &ReaderBase::changed, this, &TaskListScreen::refreshOpen, Qt::UniqueConnection);
    loaded_->refresh();
    refreshOpen();
}

std::optional<QList<TaskCard>> TaskListScreen::cards() const {
    if (!badPath_.isEmpty()) return std::nullopt;
    QList<TaskListState> states;
    for (const auto &r : lists_)
        states.append({r->value().has_value(), r->value().value_or(QList<TaskCard>{}), r->error()});
    return combineTaskLists(states).cards;
}

QWidget *TaskListScreen::listView() {
    const auto list = cards();
    if (!list) return nullptr;
    if (path_ && list->isEmpty()) return new EmptyNote(QStringLiteral("Nothing here."), QStringLiteral("check_circle"));
    auto *groups =
        new TaskGroups(*list, c_.myIdProvider().value(), showsAssignee(), true, QStringLiteral("No open tasks."));
    // Every row, also those a long list makes as it is scrolled and those of later updates.
    QPointer<TaskListScreen> self(this);
    groups->setOnNewRow([self](TaskRow *row) {
        if (self) self->wireRows({row});
    });
    groups->setProperty(viewKey, viewName());
    return groups;
}

bool TaskListScreen::showsAssignee() const { return path_.has_value() || view_ == QLatin1String("all"); }

// Rows open through the nearest Opener; each row follows which task is open.
void TaskListScreen::wireRows(const QList<TaskRow *> &rows) {
    for (TaskRow *row : rows) {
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

// A new value of the same view changes only the rows whose task changed.
bool TaskListScreen::updateView(QWidget *content) {
    auto *groups = qobject_cast<TaskGroups *>(content);
    const auto list = cards();
    if (!groups || !list || groups->property(viewKey).toString() != viewName()) return false;
    return groups->update(*list, c_.myIdProvider().value());
}

TaskScreen *TaskListScreen::detailScreen() const {
    auto *detail = detail_ ? detail_->findChild<Detail *>() : nullptr;
    return detail ? qobject_cast<TaskScreen *>(detail->screen()) : nullptr;
}

// The detail side; the old one goes after the current event, since the call
// may come from inside it (its delete or close).
void TaskListScreen::setDetail(QWidget *detail) {
    if (!split_) return;
    if (detail_) {
        detail_->hide();
        detail_->deleteLater();
    }
    detail_ = detail;
    static_cast<QHBoxLayout *>(split_->layout())->addWidget(detail, 1);
}

std::optional<QString> TaskListScreen::openTask() const {
    if (!full_ || shown_.isEmpty()) return std::nullopt;
    return shown_;
}

bool TaskListScreen::event(QEvent *e) {
    const bool done = Screen::event(e);
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange) {
        if (!following_ && window() && window() != this) {
            if (WindowSize *size = WindowSize::of(this)) {
                following_ = true;
                connect(size, &WindowSize::classChanged, this, &TaskListScreen::arrange);
            }
        }
        arrange();
    }
    return done;
}

// Full width puts the list beside the open task; narrower, the list alone,
// whose rows then open their task as a route.
void TaskListScreen::arrange() {
    const bool full = WideContext::isFull(this);
    if (full == full_ && (full_ ? split_ != nullptr : true)) return;
    full_ = full;
    auto *lay = static_cast<QVBoxLayout *>(body_->layout());
    if (full_) {
        lay->removeWidget(opener_);
        split_ = new QWidget;
        auto *row = new QHBoxLayout(split_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(gap::hair);
        opener_->setFixedWidth(560);
        row->addWidget(opener_);
        lay->addWidget(split_);
        setDetail(new NothingOpen(QStringLiteral("Choose a task to see it here."), QStringLiteral("touch_app")));
        shown_.clear();
        refreshOpen();
    } else if (split_) {
        opener_->setParent(nullptr);
        opener_->setMinimumWidth(0);
        opener_->setMaximumWidth(QWIDGETSIZE_MAX);
        lay->addWidget(opener_);
        opener_->show();
        split_->deleteLater();
        split_ = nullptr;
        shown_.clear();
        opener_->setPath(std::nullopt);
    }
}

void TaskListScreen::refreshOpen() {
    if (!full_ || !split_) return;
    const auto list = cards();
    if (!list) return;
    // The rows in the order the groups show them (the first is the top row, not
    // the answer's first); a task deleted from the pane is never chosen again.
    QStringList ids;
    QString openTitle;
    for (const TaskGroup &group : groupTasks(*list, c_.myIdProvider().value()))
        for (const TaskCard &t : group.second)
            if (!deleted_.contains(t.id)) ids << t.id;
    const QString open = choice_.follow(ids);
    for (const TaskCard &t : *list)
        if (t.id == open) openTitle = t.title;
    if (open == shown_) {
        if (paneDetail_) {
            paneDetail_->setGone(choice_.gone());
            // The same task, perhaps renamed.
            if (!open.isEmpty()) paneDetail_->setShownName(openTitle);
        }
        return;
    }
    shown_ = open;
    opener_->setPath(open.isEmpty() ? std::nullopt : std::optional<QString>(routes::pathWith(taskPrefix, open)));
    if (open.isEmpty()) {
        setDetail(new NothingOpen(QStringLiteral("Choose a task to see it here."), QStringLiteral("touch_app")));
        return;
    }
    auto *screen = new TaskScreen(c_, open);
    QPointer<TaskListScreen> self(this);
    connect(screen, &TaskScreen::deleted, this, [this](const QString &id) { deleted_.insert(id); });
    auto *detail = new Detail(open, screen, [self] {
        if (!self) return;
        // Closing shows the first task again, from the next turn on.
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self) self->choice_.close();
            },
            Qt::QueuedConnection);
    });
    detail->setShownName(openTitle);
    detail->setGone(choice_.gone());
    choice_.watch(detail);
    paneDetail_ = detail;
    setDetail(detailCard(detail));
}
