/*
 * Works out the form's dates, the save button's label and the JSON body from plain values, without
 * touching widgets or the network.
 */
#include "screens/task_new/task_new_rules.h"

#include "core/format.h"

#include <QJsonArray>

namespace new_task {

// Gives the coming Friday, or today if it is Friday. A C++ remainder keeps its sign, so Saturday's
// -1 is turned into 6 days ahead.
QDate thisWeek(const QDate &today) { return today.addDays(((5 - today.dayOfWeek()) % 7 + 7) % 7); }

QDate tomorrow(const QDate &today) { return today.addDays(1); }

QString saveLabel(const QStringList &picked, const QString &me, const std::function<QString(const QString &)> &nameOf) {
    if (picked.isEmpty() || (picked.size() == 1 && picked.first() == me)) return QStringLiteral("Add to my tasks");
    QString label = "Give task to " + nameOf(picked.first());
    if (picked.size() > 1) label += QStringLiteral(" + %1").arg(picked.size() - 1);
    return label;
}

QJsonObject body(const Draft &d, const QString &me) {
    // Nobody picked means oneself, which also keeps first() below off an empty list.
    const QStringList people = d.people.isEmpty() ? QStringList{me} : d.people;
    QJsonObject b;
    b.insert("title", d.title.trimmed());
    b.insert("assignee_id", people.first());
    b.insert("co_worker_ids", QJsonArray::fromStringList(people.mid(1)));
    b.insert("needs_approval", true);
    b.insert("priority", d.urgent ? "high" : "none");
    if (const QString details = d.details.trimmed(); !details.isEmpty()) b.insert("description", details);
    // A time without a day is dropped.
    if (d.due) {
        b.insert("due_date", fmt::isoDay(*d.due));
        if (d.time) b.insert("due_time", d.time->toString(QStringLiteral("HH:mm")));
    }
    if (!d.checklist.isEmpty()) b.insert("checklist", QJsonArray::fromStringList(d.checklist));
    // A step still set in the draft is not sent for general work.
    if (!d.general && d.step) b.insert("step_id", *d.step);
    if (d.general && d.quotation) b.insert("quotation_id", *d.quotation);
    return b;
}

} // namespace new_task
