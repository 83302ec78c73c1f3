/*
 * Shows a project's open or finished tasks under a switcher, and holds them only while the tab is
 * in front. setActive takes up the shared filter and later drops it together with the reader and
 * the list. A new choice in the filter, or a window crossing between narrow and wide, leads to
 * rebuild, which takes the reader for the chosen filter and replaces the switcher and the list as
 * one block.
 */
#include "screens/project/project_tasks_tab.h"

#include "core/container.h"
#include "data/readers.h"
#include "data/task_list_paths.h"
#include "screens/project/project_rules.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/metrics.h"
#include "ui/kit/wide.h"
#include "ui/lists/split_view.h"
#include "ui/rows/status.h"
#include "ui/rows/task_widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The value goes into the list's path as it is, so it must stay one of the switcher's own values,
// "open" or "done".
const StateKey<QString> kTaskFilter{"project.taskFilter", QStringLiteral("open")};

ProjectTasksTab::ProjectTasksTab(Container &container, const QString &projectId, QWidget *parent)
    : QWidget(parent), container_(container), projectId_(projectId) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    followWide(this, [this] {
        // wide_ is the width at the last rebuild, so only a crossing rebuilds, not every resize;
        // with no list up there is nothing to lay out.
        if (loaded_ && isWideWindow(this) != wide_) rebuild();
    });
}

void ProjectTasksTab::setActive(bool active) {
    // The screen calls this on each selection, and a repeated call would otherwise connect rebuild
    // to the filter again.
    if (active == this->active()) return;
    if (!active) {
        // The filter and the list go while another tab is shown.
        filter_.reset();
        reader_.reset();
        if (content_) content_->deleteLater();
        content_ = nullptr;
        loaded_ = nullptr;
        return;
    }
    filter_ = sharedState(container_, kTaskFilter);
    connect(filter_.get(), &ObservableBase::changed, this, &ProjectTasksTab::rebuild);
    rebuild();
}

void ProjectTasksTab::rebuild() {
    if (!filter_) return;
    wide_ = isWideWindow(this);
    const QString chosen = filter_->value();
    reader_ = taskListProvider(container_, task_lists::projectIn(projectId_, chosen));

    QPointer<ProjectTasksTab> self(this);
    // Held weakly, so an old switcher still waiting for deletion does not keep the filter alive; a
    // late tap on it is then ignored.
    std::weak_ptr<Observable<QString>> weakFilter = filter_;
    auto *switcher = makeSwitcher<QString>(
        {{QStringLiteral("open"), QStringLiteral("Open")}, {QStringLiteral("done"), QStringLiteral("Done")}}, chosen,
        [weakFilter](const QString &v) {
            if (auto f = weakFilter.lock()) f->set(v);
        });
    QWidget *top = switcher;
    if (wide_) {
        switcher->setFixedWidth(metric::listSwitcher);
        top = new QWidget;
        auto *row = new QHBoxLayout(top);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(switcher);
        row->addStretch(1);
    }

    Container *c = &container_;
    const QString empty = chosen == QLatin1String("done") ? QStringLiteral("Nothing done yet.")
                                                          : QStringLiteral("No open task in this project.");
    // A list per filter: it goes with the reader it shows.
    auto *loaded = loadedOver<QList<TaskCard>>(reader_,
                                               [c, empty, self](const QList<TaskCard> &tasks) -> QWidget * {
                                                   RowEnv env;
                                                   // Read each time the list is built, not once per
                                                   // rebuild, so the rows follow the current user and
                                                   // owner flag.
                                                   env.me = c->myIdProvider().value();
                                                   env.isOwner = c->isOwnerProvider().value();
                                                   env.open = [self](const QString &path) {
                                                       if (self) openPath(self, path);
                                                   };
                                                   return new TaskGroups(tasks, env.me, true, false, empty, env);
                                               },
                                               retryOf(reader_),
                                               {LoadedSource::value(QStringLiteral("me"), c->myIdProvider()),
                                                LoadedSource::value(QStringLiteral("owner"), c->isOwnerProvider())});

    auto *content = new Col(gap::section, {top, loaded});
    if (content_) {
        // Out of sight at once, so the old and the new never show together.
        layout_->removeWidget(content_);
        content_->hide();
        // Deleted later and not at once, because rebuild may be running from a tap on the switcher
        // inside this very block.
        content_->deleteLater();
    }
    content_ = content;
    loaded_ = loaded;
    layout_->addWidget(content);
    // Qt does not show a child just because it joins a parent already on screen; under a hidden
    // tab it appears together with the tab.
    if (isVisible()) content->show();
}
