#pragma once
// JSON forms of the work records: projects and their plans, tasks, purchases,
// quotations, expenses, notifications and chat messages. Like records.h: every key
// present (null where there is no value), ids as texts, days YYYY-MM-DD, amounts as
// decimal texts. Forms with allowed_actions or "my" fields take the viewer's id.
#include "role_rules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

class Database;

namespace work {

QJsonValue projectRef(Database &db, const QString &projectId); // null when there is none
QJsonObject stepRef(const QSqlRecord &stepRow);
// Work on a step has begun: one of its tasks left "todo" (the step's work_started).
bool stepWorkStarted(Database &db, const QString &stepId);
// A step counts as being worked on: in progress, its work begun, and not a check step.
// A project's steps_working and working_steps count these, as its plan shows them.
bool stepWorking(Database &db, const QSqlRecord &stepRow);
QJsonObject project(Database &db, const QSqlRecord &projectRow, const QString &viewerId);
// The company's one home for work outside its projects, run by its owner; made when first
// needed (`now` its creation time).
QSqlRecord generalProject(Database &db, const QString &orgId, const QString &now);
QJsonObject planStep(Database &db, const QSqlRecord &stepRow, const QString &viewerId);
QJsonObject meeting(Database &db, const QSqlRecord &meetingRow, const QString &viewerId);
// A material line's buying state; the covering purchase request ({id, number, status}
// or null) goes to *purchase when asked for.
QString materialState(Database &db, const QSqlRecord &lineRow, QJsonValue *purchase);
QJsonObject materialLine(Database &db, const QSqlRecord &lineRow);
QJsonObject planEvent(Database &db, const QSqlRecord &eventRow);
QJsonObject stepTemplate(const QSqlRecord &templateRow);
// Gives a company its standard steps when it has none yet.
void ensureStepTemplates(Database &db, const QString &orgId);
QJsonObject projectOverview(Database &db, const QSqlRecord &projectRow, const QString &viewerId);

QJsonObject taskCard(Database &db, const QSqlRecord &taskRow, const QString &viewerId, const QString &today);
QJsonObject taskDetail(Database &db, const QSqlRecord &taskRow, const QString &viewerId, const QString &today);
QJsonObject comment(Database &db, const QSqlRecord &commentRow);
QJsonObject taskEvent(Database &db, const QSqlRecord &eventRow);

QJsonObject purchaseCard(Database &db, const QSqlRecord &row, const QString &viewerId);
QJsonObject purchaseDetail(Database &db, const QSqlRecord &row, const QString &viewerId);
QJsonObject purchaseEvent(Database &db, const QSqlRecord &row);
// A sent quotation is late once 3 or more working days (Mon-Fri) passed since it went out.
bool followUpDue(const QString &sentAt, const QString &today);
QJsonObject quotationCard(Database &db, const QSqlRecord &row, const QString &viewerId, const QString &today);
QJsonObject quotationDetail(Database &db, const QSqlRecord &row, const QString &viewerId, const QString &today);
QJsonObject expense(Database &db, const QSqlRecord &row, const QString &viewerId);
QJsonObject notice(Database &db, const QSqlRecord &row);
QJsonObject chatMessage(Database &db, const QSqlRecord &row);

// Amounts are kept as decimal texts; sums go through cents so no rounding creeps in.
qint64 toCents(const QString &amount);
QString fromCents(qint64 cents);

} // namespace work
