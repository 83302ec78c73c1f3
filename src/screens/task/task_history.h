#pragma once
// "What happened so far": the task's history in a sheet, 60 % of the window
// high. The history is read only while the sheet is open, and a live change of
// the task refreshes an open sheet.
#include "api/models/task.h"
#include "data/reader.h"

#include <QCoroTask>
#include <QWidget>

class Container;
class Loaded;

class TaskHistoryView : public QWidget {
    Q_OBJECT
public:
    TaskHistoryView(Container &container, const QString &taskId, int height, QWidget *parent = nullptr);
    Loaded *loaded() const { return loaded_; }
    // Always its given height, whatever its lines need: the list scrolls inside.
    QSize sizeHint() const override { return {480, height_}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return height_; }

private:
    int height_;
    ReaderHandle<QList<TaskEvent>> events_;
    Loaded *loaded_;
};

QCoro::Task<void> showTaskHistory(QWidget *context, Container &container, QString taskId);
