#pragma once
// A list of tasks grouped by where they stand: the user's own (with a switch to
// everyone's open tasks and a "New task" button), or one server list that
// another screen chose. At full width the chosen task stands beside the list.
#include "api/models/task.h"
#include "data/reader.h"
#include "ui/lists/list_detail.h"

#include <QPointer>
#include <QSet>
#include <optional>

class Container;
class PaneList;
class TaskRow;
class TaskScreen;

class TaskListScreen : public ListDetailScreen {
    Q_OBJECT
public:
    TaskListScreen(Container &container, std::optional<QString> title, std::optional<QString> path,
                   QWidget *parent = nullptr);
    ~TaskListScreen() override;

    QString view() const { return view_; }
    void setView(const QString &view);
    // The task beside the list at full width; none when nothing is open or the
    // window is narrower.
    std::optional<QString> openTask() const { return openId(); }
    // The row of list and task at full width, null when narrower.
    QWidget *split() const { return splitView(); }
    Loaded *loaded() const { return listLoaded(); }
    TaskScreen *detailScreen() const;

protected:
    std::optional<QStringList> listedIds() const override;
    std::optional<QString> nameOf(const QString &id) const override;
    QWidget *recordScreen(const QString &id) override;
    void readAgain(const QString &id) override;
    QWidget *wideView() override;
    bool updateView(QWidget *view) override;
    QWidget *wideList(bool full) override;

private:
    void watchLists();
    void showSwitcher();
    LoadedState state() const;
    std::optional<QList<TaskCard>> cards() const;
    void wireRows(const QList<TaskRow *> &rows);
    bool showsAssignee() const;

    Container &c_;
    std::optional<QString> path_;
    QString view_ = QStringLiteral("mine");
    QSet<QString> deleted_; // deleted from the pane: never chosen again
    QList<ReaderHandle<QList<TaskCard>>> lists_;
    bool listsShown_ = false;
    QString badPath_; // a path that is not a task list: shown as an error
    QWidget *switcher_ = nullptr; // holds the switcher of the view shown
    QPointer<PaneList> side_; // the switcher over the list, in every form
};
