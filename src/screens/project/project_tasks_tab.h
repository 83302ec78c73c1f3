#pragma once
// The project's tasks tab: Open or Done, grouped by where each task stands.
#include "api/models/task.h"
#include "core/shared_state.h"
#include "data/reader.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class Container;
class Loaded;
class QVBoxLayout;

// The Open / Done choice shared by every tasks tab while one is shown; when
// none is, it is dropped and the next starts at "open" again.
extern const StateKey<QString> kTaskFilter;

class ProjectTasksTab : public QWidget {
    Q_OBJECT
public:
    ProjectTasksTab(Container &container, const QString &projectId, QWidget *parent = nullptr);

    // Shown as the selected tab: holds the shared filter and its list.
    void setActive(bool active);
    bool active() const { return filter_ != nullptr; }
    QString filter() const { return filter_ ? filter_->value() : QStringLiteral("open"); }
    Loaded *list() const { return loaded_; }

private:
    void rebuild();

    Container &container_;
    QString projectId_;
    std::shared_ptr<Observable<QString>> filter_;
    ReaderHandle<QList<TaskCard>> reader_;
    QVBoxLayout *layout_;
    QPointer<QWidget> content_;
    QPointer<Loaded> loaded_;
    bool wide_ = false;
};
