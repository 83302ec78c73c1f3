#pragma once
// What the screens that list tasks share: the task row, the grouping of a
// task list, the due text, the small fact line and the waiting row, and the
// two task actions of the task screen.
#include "api/models/task.h"
#include "core/clock.h"
#include "core/sync_hub.h"
#include "ui/kit/attempt.h"
#include "ui/kit/tappable.h"
#include "ui/kit/text.h"
#include "ui/kit/text_style.h"
#include "ui/rows/status.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

// What a list row needs from the frame around it: the signed-in user's id
// and ownership, and the split view's way of opening a path and telling
// whether a path is the one open beside the list.
struct RowEnv {
    QString me;
    bool isOwner = false;
    std::function<void(const QString &path)> open;
    std::function<bool(const QString &path)> isOpenHere;

    void openPath(const QString &path) const {
        if (open) open(path);
    }
    bool openHere(const QString &path) const { return isOpenHere && isOpenHere(path); }
};

using TaskGroup = QPair<QString, QList<TaskCard>>;

// The due fact of a row; absent when the task has no due day.
std::optional<QString> dueText(const TaskCard &task, const QDateTime &now = appNow());
// The lamp of a task card; "Waiting for your check" only when `me` gave it
// (a card carries no allowed actions, so the giver stands for the checker).
Lamp taskLamp(const TaskCard &task, const std::optional<QString> &me = std::nullopt);
// A submitted task the server lets the signed-in user approve: the checker
// and the manager as well as the giver.
bool isForMyCheck(const TaskDetail &task);
// The lamp of a task in full: "Waiting for your check" when it is for my check.
Lamp taskDetailLamp(const TaskDetail &task);
// General work: a task outside the plan.
bool isGeneral(const TaskCard &task);
// The labelled groups of a list that hold at least one task, in order.
QList<TaskGroup> groupTasks(const QList<TaskCard> &tasks, const QString &me);

// A small icon (or avatar) and text, only as wide as its content.
class Fact : public QWidget {
    Q_OBJECT
public:
    // Its measures, shared with rows that draw their facts themselves.
    static constexpr int iconSize = 16, iconGap = 5, avatarSize = 20, avatarGap = 6, maxLines = 2;
    static Ts textStyle(ColorFn color) { return ts(std::move(color), 20, 14); }

    Fact(const QString &icon, const QString &text, ColorFn color = {}, QWidget *avatar = nullptr,
         QWidget *parent = nullptr);
    QString text() const;
    QString icon() const { return icon_; }
    ZdText *textWidget() const { return text_; }
    QColor colorIn(const ZdColors &z) const;

private:
    QString icon_;
    ColorFn color_;
    ZdText *text_;
};

// A tinted row of something that waits for the user.
class WaitRow : public ZdTappable {
    Q_OBJECT
public:
    WaitRow(const QString &icon, const QString &title, const QString &subtitle, std::function<void()> onTap,
            const QString &colorKey, QWidget *parent = nullptr);
    QString lampKey() const { return lampKey_; }

private:
    QString lampKey_;
};

// A task in a list: lamp, title, a wrapping line of facts, the extra fact
// lines and a chevron. One widget that lays out and paints its parts itself
// (a list has many rows): its geometry comes from one layout per width.
class TaskRow : public ZdTappable {
    Q_OBJECT
public:
    TaskRow(const TaskCard &task, bool showAssignee, bool showProject, bool showGiver, RowEnv env = {},
            QWidget *parent = nullptr);
    ~TaskRow() override;
    const Lamp &lamp() const { return lamp_; }
    // The texts of the row's column, top to bottom (for tests and accessibility).
    QStringList texts() const;
    bool selected() const { return selectedState(); }
    QString taskId() const { return taskId_; }
    // Everything the row shows of its task but the title: rows with the same
    // title and face look the same. (Any text can be long: the face holds the
    // texts as they are, compared one by one, never copied into one.)
    QStringList face() const { return face_; }
    static QStringList faceOf(const TaskCard &task, bool showAssignee, bool showProject, bool showGiver,
                              const QString &me);
    bool looksLike(const TaskCard &task, const QStringList &face) const;
    // The icons the row draws.
    QStringList iconNames() const;

    // Where the layout puts a piece of the row at its present width, in the row's coordinates.
    struct Placed {
        QString text; // the piece's text (the chip's label)
        QRect rect;
        int minimumWidth = 0; // the least the piece may get
    };
    // The pieces of the facts line, then the extra fact lines.
    QList<Placed> factsLine() const;
    QList<Placed> factLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void paintFace(QPainter &p) override;

private:
    struct Piece;
    struct Geometry;
    const Geometry &geometryAt(int width) const;
    QList<Placed> placed(int first, int count) const;

    Lamp lamp_;
    QString taskId_;
    QStringList face_;
    std::unique_ptr<ShapedText> title_;
    std::vector<Piece> pieces_; // the facts line, then the extra lines
    int lineCount_ = 0; // how many of pieces_ are on the facts line
    mutable std::unique_ptr<Geometry> geometry_[3];
    mutable int nextGeometry_ = 0;
};

class Col;
class GroupTitle;
class ListCard;
struct RowMaker;

class TaskGroups : public QWidget {
    Q_OBJECT
public:
    TaskGroups(const QList<TaskCard> &tasks, const QString &me, bool showAssignee, bool showProject,
               const std::optional<QString> &emptyText = std::nullopt, RowEnv env = {}, QWidget *parent = nullptr);
    QList<TaskGroup> groups() const { return groups_; }

    // Shows a new list in place: a row whose task still looks the same stays
    // (with its place in the scroll and its focus), the others are built anew,
    // groups come and go. False when the view cannot take it (nothing listed
    // before or now, or another user): build it again then.
    bool update(const QList<TaskCard> &tasks, const QString &me);
    // The rows the constructor or the last update built (a long list builds
    // more as it is scrolled).
    QList<TaskRow *> newRows() const { return newRows_; }
    // Called with every row made, those made already and those to come.
    void setOnNewRow(std::function<void(TaskRow *)> wire);

private:
    struct Reuse {
        QHash<QString, TaskRow *> old;
        QSet<TaskRow *> kept;
    };
    struct Section {
        Col *box = nullptr;
        GroupTitle *title = nullptr;
        ListCard *card = nullptr;
        int count = 0;
    };
    Section makeSection(const QString &title, RowMaker rows);
    RowMaker makerOf(const QList<TaskCard> &list, std::shared_ptr<Reuse> reuse);
    TaskRow *makeRow(const TaskCard &task);

    QList<TaskGroup> groups_;
    QString me_;
    bool showAssignee_, showProject_;
    RowEnv env_;
    Col *col_ = nullptr;
    QList<QPair<QString, Section>> sections_;
    QHash<QString, TaskRow *> rows_;
    QList<TaskRow *> newRows_;
    std::function<void(TaskRow *)> onNewRow_;
};

// Posts one action of a task (task_writes::act), which announces what it
// touched. A failure throws the server's ApiError to the caller (who runs this
// inside `attempt`).
QCoro::Task<void> taskAct(Doing ref, TaskDetail task, QString action, std::optional<QVariantMap> body = std::nullopt);

// Asks why a handed-in task must be redone, then sends it back; a lost answer
// is settled through `settle` (attempt.h).
QCoro::Task<void> sendTaskBack(QWidget *context, Doing ref, TaskDetail task, Settle settle = {});
