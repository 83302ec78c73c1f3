#pragma once
// The pieces of the task screen's body, each built from the task as it is now:
// the head, the notices, the card of facts, the description, the checklist,
// the photos, the files and one note. What a piece does when tapped is handed
// in, so the pieces know nothing of the server.
#include "api/models/task.h"
#include "screens/task/task_rules.h"
#include "ui/kit/tappable.h"

#include <QWidget>
#include <functional>

struct TaskPartActions {
    std::function<void(const ChecklistItem &)> toggle; // while the work is live
    std::function<void(const StoredFile &)> open;
    std::function<void(bool proof)> addFile;
};

QWidget *taskHead(const TaskDetail &task, const TaskNotions &notions);
// `now` tells what is late (the client's clock).
QList<QWidget *> taskNoticeBoxes(const TaskDetail &task, const QString &me, const QDateTime &now);
QWidget *taskFactsCard(const TaskDetail &task, const QString &me, const QDateTime &now);
QWidget *taskDescription(const TaskDetail &task); // null without one
QWidget *checklistSection(const TaskDetail &task, const TaskNotions &notions, const TaskPartActions &act);
QWidget *photoSection(const TaskNotions &notions, const TaskPartActions &act); // null when not shown
QWidget *fileSection(const TaskNotions &notions, const TaskPartActions &act);
QWidget *noteBubble(const Comment &note, const QDateTime &now);

// A photo tile: a neutral face, an image mark and the file's name on one line.
class PhotoTile : public ZdTappable {
    Q_OBJECT
public:
    PhotoTile(const StoredFile &file, std::function<void()> onTap, QWidget *parent = nullptr);
    QString name() const { return name_; }
    QSize sizeHint() const override { return {140, 96}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintFace(QPainter &p) override;

private:
    QString name_;
};

// The checklist's progress: 6 px, in the done lamp when complete, else working.
class ChecklistBar : public QWidget {
    Q_OBJECT
public:
    ChecklistBar(qreal fraction, bool complete, QWidget *parent = nullptr);
    qreal fraction() const { return fraction_; }
    bool complete() const { return complete_; }
    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal fraction_;
    bool complete_;
};
