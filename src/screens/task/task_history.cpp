/*
 * Shows a task's events as a scrolling list under a fixed title. showTaskHistory works out the
 * height and opens the sheet; its builder creates a TaskHistoryView, which holds the events reader
 * for as long as it lives. Each new list of events is turned into a fresh column of lines.
 */
#include "screens/task/task_history.h"

#include "core/format.h"
#include "core/container.h"
#include "data/readers.h"
#include "screens/task/task_rules.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/text.h"
#include "ui/prompts/sheets.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One line of the history as a key and value line: the time muted at the
// start on one line, what happened at the end, wrapping when long.
QWidget *historyLine(const QString &when, const QString &what) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::group);
    // 14/21 for both sides: a history line is denser than the body lines of the task.
    auto *key = new ZdText(when, ts(role(&ZdColors::muted), 21, 14));
    // The time keeps its natural width and the text takes all the rest through its stretch of 1,
    // so only the text wraps. Aligning the time to the top keeps it beside the first line of a
    // long text.
    key->setWrap(false);
    row->addWidget(key, 0, Qt::AlignTop);
    auto *value = new ZdText(what, ts({}, 21, 14, 500));
    value->setAlignment(Qt::AlignRight);
    row->addWidget(value, 1);
    w->setObjectName(QStringLiteral("historyLine"));
    return w;
}

} // namespace

TaskHistoryView::TaskHistoryView(Container &container, const QString &taskId, int height, QWidget *parent)
    : QWidget(parent), height_(height), events_(taskEventsProvider(container, taskId)) {
    setFixedHeight(height);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, gap::block);
    lay->setSpacing(gap::item);
    auto *title = new ZdText(QStringLiteral("What happened so far"), styles::paneTitle());
    auto *titleBox = new QWidget;
    auto *titleLay = new QVBoxLayout(titleBox);
    titleLay->setContentsMargins(gap::block, 0, gap::block, 0);
    titleLay->addWidget(title);
    lay->addWidget(titleBox);
    // No retry: the sheet is closed and opened again instead.
    Container *c = &container;
    loaded_ = loadedOver<QList<TaskEvent>>(events_, [c](const QList<TaskEvent> &events) -> QWidget * {
        // Read at each build and shared by all lines, so the day wording of one list is measured
        // from the same moment.
        const QDateTime now = c->now();
        auto *col = new Col(gap::group);
        for (const TaskEvent &e : events)
            col->add(historyLine(fmt::nearDay(e.createdAt, now) + QStringLiteral(", ") + fmt::clock(e.createdAt),
                                 taskEventLine(e)));
        return col;
    });
    auto *inner = new QWidget;
    auto *innerLay = new QVBoxLayout(inner);
    innerLay->setContentsMargins(gap::block, gap::tight, gap::block, gap::tight);
    innerLay->addWidget(loaded_);
    // Takes up the spare room, so that a short history stays at the top instead of spreading over
    // the height.
    innerLay->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    lay->addWidget(scroll, 1);
}

QCoro::Task<void> showTaskHistory(QWidget *context, Container &container, QString taskId) {
    const QWidget *window = context ? context->window() : nullptr;
    // Measured once at opening, so resizing the window later does not change it. The fraction is
    // cut off: a window 801 high gives 480.6 and thus 480. Without a context the height is a plain
    // 480.
    const int height = window ? int(window->height() * 0.6) : 480;
    Container *c = &container;
    // The builder captures the id and height by value and the container by pointer, so the
    // container must outlive the sheet.
    auto sheet = showSheet(
        context, [c, taskId, height](Sheet &) -> QWidget * { return new TaskHistoryView(*c, taskId, height); });
    co_await std::move(sheet);
}
