#include "screens/plan/plan_history_screen.h"

#include "data/readers.h"
#include "screens/plan/plan_event_line.h"
#include "ui/kit/card.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/notes.h"
#include "ui/kit/row.h"

PlanHistoryScreen::PlanHistoryScreen(Container &container, QString projectId, QWidget *parent)
    : Screen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("History");
              return p;
          }(),
          parent),
      projectId_(std::move(projectId)) {
    events_ = planEventsProvider(container, projectId_);
    std::weak_ptr<Reader<QList<PlanEvent>>> weak = events_;
    loaded_ = loadedOver<QList<PlanEvent>>(
        events_, [this](const QList<PlanEvent> &events) { return body(events); },
        [weak] {
            if (auto r = weak.lock()) r->invalidate();
        });
    setChildren({loaded_});
}

QWidget *PlanHistoryScreen::body(const QList<PlanEvent> &events) {
    if (events.isEmpty()) return new EmptyNote(QStringLiteral("Nothing happened yet."), QStringLiteral("history"));
    const QDateTime now = QDateTime::currentDateTime();
    QList<QWidget *> rows;
    for (const PlanEvent &e : events)
        rows << new ZdRow(planEventLine(e), RowOptions{.subtitle = planEventWhen(e, now), .titleWeight = 500});
    return new ListCard(rows);
}
