#pragma once
// One task in full, where it is worked through its life: the head, notices,
// facts and description, the checklist, photos, files and notes, the footer's
// next step and the "More" menu of rarer changes. Shown as a page on phones, a
// slide-over on wide windows and in the task list's detail pane.
#include "api/models/task.h"
#include "core/create_key.h"
#include "data/reader.h"
#include "ui/kit/attempt.h"
#include "ui/scaffold/screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>

class Container;
class Loaded;
class NoteComposer;
class IconAction;
struct ReasonSheet;

class TaskScreen : public Screen {
    Q_OBJECT
public:
    TaskScreen(Container &container, QString id, QWidget *parent = nullptr);
    ~TaskScreen() override;

    const QString &taskId() const { return id_; }
    // The task as last read; none before the first answer.
    std::optional<TaskDetail> task() const;

    Loaded *loaded() const { return loaded_; }
    NoteComposer *composer() const { return composer_; }
    IconAction *moreButton() const { return more_; }
    FootBar *footBar() const { return qobject_cast<FootBar *>(params().footer); }

    // The "This task" menu and the history sheet (the "More" action opens the menu).
    QCoro::Task<void> openMenu();
    QCoro::Task<void> showHistory();

signals:
    // The task was deleted from this screen (just before it leaves).
    void deleted(const QString &id);

private:
    QWidget *body(const TaskDetail &task);
    void refreshChrome();
    void refreshNotes();
    QWidget *footerFor(const TaskDetail &task);
    QString me() const;

    // Writes; each announces its keys through task_writes.
    // After a lost answer: whether the task, read again, shows the action done.
    Settle settleOf(const QString &action) const;
    QCoro::Task<void> reason(TaskDetail task, QString action);
    QCoro::Task<void> sendBack(TaskDetail task);
    QCoro::Task<void> edit();
    QCoro::Task<void> reassign(TaskDetail task);
    QCoro::Task<void> remove(TaskDetail task);
    QCoro::Task<void> toggle(TaskDetail task, ChecklistItem item);
    QCoro::Task<void> addFile(TaskDetail task, bool proof);
    QCoro::Task<void> openFile(StoredFile file);
    QCoro::Task<void> sendComment(QString text);

    Container &c_;
    QString id_;
    ReaderHandle<TaskDetail> task_;
    ReaderHandle<QList<Comment>> comments_;
    Loaded *loaded_ = nullptr;
    NoteComposer *composer_ = nullptr;
    QPointer<QWidget> notesBox_;
    IconAction *more_ = nullptr;
    QString footerShape_;
    bool chromeShown_ = false;
    QSet<QString> busyItems_;
    // A note and a file each go once, however often a lost answer is sent again.
    CreateKey noteKey_, fileKey_;
};
