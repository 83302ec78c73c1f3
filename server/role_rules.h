#pragma once
// Who the viewer is to a record, as the roles of the rights tables (rights.h), and the
// actions those roles give in the record's current state. The answers' allowed_actions
// and the writes' checks both come from here.
#include <QSqlRecord>
#include <QString>
#include <QStringList>

class Database;

namespace work {

// The viewer's role in a company ("owner", "member"), empty when not a member.
QString orgRole(Database &db, const QString &orgId, const QString &userId);

// The viewer's job on a project ("manager", "checker", "helper"), empty when none.
QString projectJob(Database &db, const QSqlRecord &projectRow, const QString &viewerId);
// The project's manager or the company's owner.
bool runsProject(Database &db, const QSqlRecord &projectRow, const QString &viewerId);
QStringList projectRoles(Database &db, const QSqlRecord &projectRow, const QString &viewerId);
QStringList projectActions(Database &db, const QSqlRecord &projectRow, const QString &viewerId);

// Who the viewer is to a plan step's project.
struct StepRoles {
    bool runs = false;        // the project's manager or the company's owner
    bool checks = false;      // the project's checker or the company's owner
    bool projectOpen = false; // the project is not closed
};
StepRoles stepRoles(Database &db, const QSqlRecord &stepRow, const QString &viewerId);
// A plan step's actions: its project's runner works it and changes the plan, its
// checker decides on a handed-in step; nothing while the project is closed. A step
// with blockers offers no hand-in (its write checks these same actions).
QStringList stepActions(Database &db, const QSqlRecord &stepRow, const QString &viewerId);
// Why a step cannot be handed in or finished yet (open tasks, an empty list, lines
// not asked to buy); empty when nothing stands in the way.
QStringList stepBlockers(Database &db, const QSqlRecord &stepRow);
// Meeting notes: the viewer's project roles, and "author" for who wrote them.
QStringList meetingActions(Database &db, const QSqlRecord &projectRow, const QSqlRecord *meetingRow,
                           const QString &viewerId);
bool canEditMeeting(Database &db, const QSqlRecord &meetingRow, const QString &viewerId);

QStringList taskApprovers(Database &db, const QSqlRecord &taskRow);
QStringList taskRoles(Database &db, const QSqlRecord &taskRow, const QString &viewerId);
QStringList taskActions(Database &db, const QSqlRecord &taskRow, const QString &viewerId);

// Purchase roles: "owner" (of the company), "requester"; quotations: "owner"; expenses:
// "owner", "claimant".
QStringList purchaseRoles(Database &db, const QSqlRecord &purchaseRow, const QString &viewerId);
QStringList purchaseActions(Database &db, const QSqlRecord &purchaseRow, const QString &viewerId);
QStringList quotationRoles(Database &db, const QSqlRecord &quotationRow, const QString &viewerId);
QStringList quotationActions(Database &db, const QSqlRecord &quotationRow, const QString &viewerId);
QStringList expenseRoles(Database &db, const QSqlRecord &expenseRow, const QString &viewerId);
QStringList expenseActions(Database &db, const QSqlRecord &expenseRow, const QString &viewerId);

// The writes' check on a task, purchase, quotation or expense, by the same rule as its
// allowed_actions: nothing when they hold the action; else 409 when the viewer's roles
// give it in another state or a condition holds it back now (saying why), 403 when they
// never give it (rights::refusal).
void requireAction(Database &db, const QString &kind, const QSqlRecord &row, const QString &viewerId,
                   const QString &action);

} // namespace work
