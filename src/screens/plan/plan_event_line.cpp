/*
 * Turns one plan event into the two texts of a history row. planEventLine joins the actor, a verb
 * looked up in a fixed table and the step name, while planEventWhen words the time and adds the
 * note. Opened events return before the actor or the table is looked at.
 */
#include "screens/plan/plan_event_line.h"

#include "core/format.h"

#include <QStringList>

namespace {

struct PlanEventVerb {
    const char *type, *verb;
};

const PlanEventVerb kPlanEventVerbs[] = {
    {"started", "started the project"},
    {"people", "changed who does what"},
    {"opened", "opened"},
    {"handed_in", "handed in"},
    {"approved", "approved"},
    {"sent_back", "sent back"},
    {"finished", "finished"},
    {"left_out", "left out"},
    {"brought_back", "brought back"},
    {"added", "added"},
    {"removed", "removed"},
    {"moved", "moved"},
    {"renamed", "renamed"},
    {"closed", "closed the project"},
    {"reopened", "opened the project again"},
};

// A type the client does not know yet still says something: its own word.
QString planEventVerb(const QString &type) {
    for (const PlanEventVerb &v : kPlanEventVerbs)
        if (type == QLatin1String(v.type)) return QString::fromLatin1(v.verb);
    return type;
}

} // namespace

QString planEventLine(const PlanEvent &event) {
    // A step opens by itself once the one before it is done, whoever the server names.
    if (event.type == QLatin1String("opened")) return event.stepName + QStringLiteral(" opened");
    // Kept when the event has no actor. An actor whose first name comes out empty becomes
    // "Someone" instead, so a person is not shown as the system.
    QString who = QStringLiteral("The system");
    if (event.actor) {
        who = fmt::firstName(event.actor->fullName);
        if (who.isEmpty()) who = QStringLiteral("Someone");
    }
    QStringList parts{who, planEventVerb(event.type), event.stepName};
    // Empty parts go before the join, so "Asha", "started the project" and an empty step name give
    // no trailing space.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

QString planEventWhen(const PlanEvent &event, const QDateTime &now) {
    QString when = fmt::dayAndTime(event.createdAt, now);
    if (!event.note.isEmpty()) when += QStringLiteral(" · \u201C") + event.note + QStringLiteral("\u201D");
    return when;
}
