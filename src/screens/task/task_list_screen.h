#pragma once
// A list of tasks grouped by where they stand: the user's own (with a switch to
// everyone's open tasks and a "New task" button), or one server list that
// another screen chose. At full width the chosen task stands beside the list.
#include "api/models/task.h"
#include "data/reader.h"
#include "ui/lists/pane_choice.h"
#include "ui/scaffold/screen.h"

#include <QPointer>
#include <QSet>
#include <optional>

class Container;
class Detail;
class Loaded;
class Opener;
class PaneList;
class TaskRow;
class TaskScreen;

class TaskListScreen : public Screen {
    Q_OBJECT
public:
    TaskListScreen(Container &container, std::optional<QString> title, std::optional<QString> path,
                   QWidget *parent = nullptr);
    ~TaskListScreen() override;

    QString view() const { return view_; }
    void setView(const QString &view);
    // The task beside the list at full width; none when nothing is open or the
    // window is narrower.
    std::optional<QString> openTask() const;
    // The row of list and task at full width, null when narrower.
    QWidget *split() const { return split_; }
    Loaded *loaded() const { return loaded_; }
    TaskScreen *detailScreen() const;
    // Which task the pane shows, and whether it has left the list.
    const PaneChoice &paneChoice() const { return choice_; }

protected:
    bool event(QEvent *event) override;

private:
    void watchLists();
    void showSwitcher();
    void arrange();
    void refreshOpen();
    std::optional<QList<TaskCard>> cards() const;
    QWidget *listView();
    bool updateView(QWidget *content);
    void wireRows(const QList<TaskRow *> &rows);
    bool showsAssignee() const;
    QString viewName() const { return path_.value_or(QStringLiteral("view:") + view_); }

    Container &c_;
    std::optional<QString> path_;
    QString view_ = QStringLiteral("mine");
    PaneChoice choice_; // which task the pane shows
    QString shown_; // the task the detail pane was made for
    QPointer<Detail> paneDetail_;
    QSet<QString> deleted_; // deleted from the pane: never chosen again
    QList<ReaderHandle<QList<TaskCard>>> lists_;
    QString badPath_; // a path that is not a task list: shown as an error
    QWidget *body_ = nullptr;
    QWidget *switcher_ = nullptr; // holds the switcher of the view shown
    Loaded *loaded_ = nullptr;
    Opener *opener_ = nullptr;
    PaneList *pane_ = nullptr;
    void setDetail(QWidget *detail);
    QPointer<QWidget> split_;
    QPointer<QWidget> detail_;
    bool full_ = false;
    bool following_ = false;
};
