#include "screens/project/project_tasks_tab.h"

#include "core/api.h"
#include "core/container.h"
#include "data/readers.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded.h"
#include "ui/kit/wide.h"
#include "ui/lists/split_view.h"
#include "ui/rows/status.h"
#include "ui/rows/task_widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

std::shared_ptr<TaskFilter> TaskFilter::shared() {
    static std::weak_ptr<TaskFilter> held;
    if (auto f = held.lock()) return f;
    auto f = std::make_shared<TaskFilter>();
    held = f;
    return f;
}

void TaskFilter::set(const QString &value) {
    if (value == value_) return;
    value_ = value;
    emit changed();
}

QString projectTasksPath(const QString &projectId, const QString &filter) {
    return QStringLiteral("/projects/") + pathSegment(projectId) +
           (filter == QLatin1String("done") ? QStringLiteral("/tasks/?status=done") : QStringLiteral("/tasks/?state=open"));
}

ProjectTasksTab::ProjectTasksTab(Container &container, const QString &projectId, QWidget *parent)
    : QWidget(parent), container_(container), projectId_(projectId) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&container_.myIdProvider(), &ObservableBase::changed, this, [this] {
        if (loaded_) rebuild();
    });
    followWide(this, [this] {
        if (loaded_ && isWideWindow(this) != wide_) rebuild();
    });
}

void ProjectTasksTab::setActive(bool active) {
    if (active == this->active()) return;
    if (!active) {
        // The filter and the list go while another tab is shown.
        filter_.reset();
        disconnect(readerLink_);
        reader_.reset();
        if (content_) content_->deleteLater();
        content_ = nullptr;
        loaded_ = nullptr;
        return;
    }
    filter_ = TaskFilter::shared();
    connect(filter_.get(), &TaskFilter::changed, this, &ProjectTasksTab::rebuild);
    rebuild();
}

void ProjectTasksTab::rebuild() {
    if (!filter_) return;
    wide_ = isWideWindow(this);
    const QString chosen = filter_->value();
    disconnect(readerLink_);
    reader_ = taskListProvider(container_, projectTasksPath(projectId_, chosen));

    QPointer<ProjectTasksTab> self(this);
    std::weak_ptr<TaskFilter> weakFilter = filter_;
    auto *switcher = makeSwitcher<QString>({{QStringLiteral("open"), QStringLiteral("Open")},
                                            {QStringLiteral("done"), QStringLiteral("Done")}},
                                           chosen, [weakFilter](const QString &v) {
                                               if (auto f = weakFilter.lock()) f->set(v);
                                           });
    QWidget *top = switcher;
    if (wide_) {
        switcher->setFixedWidth(360);
        top = new QWidget;
        auto *row = new QHBoxLayout(top);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(switcher);
        row->addStretch(1);
    }

    ReaderHandle<QList<TaskCard>> reader = reader_;
    Reader<QList<TaskCard>> *raw = reader.get();
    Container *c = &container_;
    const QString empty = chosen == QLatin1String("done") ? QStringLiteral("Nothing done yet.")
                                                          : QStringLiteral("No open task in this project.");
    auto *loaded = new Loaded(
        // The list holds its reader for as long as it shows it.
        [reader] {
            return LoadedState{reader->hasValue(), reader->error(), reader->running(), reader->version()};
        },
        [reader, c, empty, self]() -> QWidget * {
            RowEnv env;
            env.me = c->myIdProvider().value();
            env.isOwner = c->isOwnerProvider().value();
            env.open = [self](const QString &path) {
                if (self) openPath(self, path);
            };
            return new TaskGroups(*reader->value(), env.me, true, false, empty, env);
        },
        [reader] { reader->invalidate(); });
    readerLink_ = connect(raw, &ReaderBase::changed, loaded, &Loaded::refresh);

    auto *content = new Col(20, {top, loaded});
    if (content_) {
        // Out of sight at once, so the old and the new never show together.
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    loaded_ = loaded;
    layout_->addWidget(content);
    if (isVisible()) content->show();
}
