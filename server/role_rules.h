#pragma once
// Who the viewer is to a record, as the roles of the rights tables (rights.h), and the
// actions those roles give in the record's current state, less what a condition beyond
// the state holds back. The answers' allowed_actions and the writes' checks both come
// from here, for every kind of record: project, step, step_file, task, purchase,
// purchase_file, quotation, quotation_file, expense.
#include <QSqlRecord>
#include <QString>
#include <QStringList>

class Database;

namespace work {

// The viewer's roles toward the record of the kind (the kind's table names them).
QStringList roles(Database &db, const QString &kind, const QSqlRecord &row, const QString &viewerId);
// The record's allowed_actions for the viewer.
QStringList actions(Database &db, const QString &kind, const QSqlRecord &row, const QString &viewerId);
// The writes' check, by the same rule as the allowed_actions: nothing when the viewer
// holds the action now; else 409 when the viewer's roles give it in another state or a
// condition holds it back now (saying why), 403 (with `message` when given) when they
// never give it (rights::refusal).
void requireAction(Database &db, const QString &kind, const QSqlRecord &row, const QString &viewerId,
                   const QString &action, const QString &message = {});

// The viewer's job on a project ("manager", "checker", "helper"), empty when none.
QString projectJob(Database &db, const QSqlRecord &projectRow, const QString &viewerId);

// Why a step cannot be handed in or finished yet (open tasks, an empty list, lines
// not asked to buy); empty when nothing stands in the way.
QStringList stepBlockers(Database &db, const QSqlRecord &stepRow);
// Meeting notes, by the state of their project: the viewer's project roles, and
// "author" for who wrote them.
QStringList meetingActions(Database &db, const QSqlRecord &projectRow, const QSqlRecord *meetingRow,
                           const QString &viewerId);
bool canEditMeeting(Database &db, const QSqlRecord &meetingRow, const QString &viewerId);
// The writes' check on meeting notes ("add" with no meeting row, "edit"), as requireAction.
void requireMeetingAction(Database &db, const QSqlRecord &projectRow, const QSqlRecord *meetingRow,
                          const QString &viewerId, const QString &action);

QStringList taskApprovers(Database &db, const QSqlRecord &taskRow);

} // namespace work
