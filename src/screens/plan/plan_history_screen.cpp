/*
 * Shows a project's plan events as a card of rows. The constructor takes the events reader and
 * wraps it in a Loaded, whose builder hands the list to body. There each event becomes a row in
 * the order given, with planEventLine as its title and planEventWhen as its subtitle.
 */
#include "screens/plan/plan_history_screen.h"

#include "core/container.h"
#include "data/readers.h"
#include "screens/plan/plan_rules.h"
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
      c_(container), projectId_(std::move(projectId)) {
    events_ = planEventsProvider(c_, projectId_);
    loaded_ = loadedOver<QList<PlanEvent>>(
        events_, [this](const QList<PlanEvent> &events) { return body(events); }, retryOf(events_));
    setChildren({loaded_});
}

QWidget *PlanHistoryScreen::body(const QList<PlanEvent> &events) {
    if (events.isEmpty()) return new EmptyNote(QStringLiteral("Nothing happened yet."), QStringLiteral("history"));
    // Read once for all rows, so that two events are not worded against different moments, such as
    // either side of midnight.
    const QDateTime now = c_.now();
    QList<QWidget *> rows;
    for (const PlanEvent &e : events)
        rows << new ZdRow(planEventLine(e), RowOptions{.subtitle = planEventWhen(e, now), .titleWeight = 500});
    return new ListCard(rows);
}
