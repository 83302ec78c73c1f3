#pragma once
// Every data reader of the client. Each hands out a shared handle; the reader
// lives while a handle is held (see reader.h).
#include "reader.h"

#include "data/list_filters.h"

#include "core/observable.h"

#include "api/models/chat.h"
#include "api/models/numbers.h"
#include "api/models/people.h"
#include "api/models/plan.h"
#include "api/models/project.h"
#include "api/models/purchase.h"
#include "api/models/quotation.h"
#include "api/models/task.h"

#include <QList>

class Doing;

// Projects and plans.
ReaderHandle<QList<Project>> projectsProvider(Container &c, const QString &status);
ReaderHandle<Project> projectProvider(Container &c, const QString &projectId);
ReaderHandle<ProjectOverview> projectOverviewProvider(Container &c, const QString &projectId);
ReaderHandle<Project> generalProjectProvider(Container &c);
ReaderHandle<QList<PlanStep>> stepsProvider(Container &c, const QString &projectId);
ReaderHandle<PlanStep> stepProvider(Container &c, const QString &stepId);
ReaderHandle<QList<PlanEvent>> planEventsProvider(Container &c, const QString &projectId);
ReaderHandle<QList<MaterialLine>> materialsProvider(Container &c, const QString &projectId);
ReaderHandle<QList<Meeting>> meetingsProvider(Container &c, const QString &projectId);
ReaderHandle<FinanceDetail> financeProvider(Container &c, const QString &projectId);
ReaderHandle<QList<StepTemplate>> stepTemplateProvider(Container &c);

// Tasks and home.
ReaderHandle<TaskDetail> taskProvider(Container &c, const QString &taskId);
ReaderHandle<QList<Comment>> taskCommentsProvider(Container &c, const QString &taskId);
ReaderHandle<QList<TaskEvent>> taskEventsProvider(Container &c, const QString &taskId);
// `path`: a server list path, with or without a query.
ReaderHandle<QList<TaskCard>> taskListProvider(Container &c, const QString &path);
ReaderHandle<MyWork> myWorkProvider(Container &c);
ReaderHandle<OrgOverview> overviewProvider(Container &c);

// Purchases, quotations and expenses.
ReaderHandle<PurchaseDetail> purchaseProvider(Container &c, const QString &purchaseId);
ReaderHandle<QList<PurchaseEvent>> purchaseEventsProvider(Container &c, const QString &purchaseId);
ReaderHandle<QList<PurchaseCard>> purchasesProvider(Container &c, PurchaseList list);
// The company's purchases of one project; those waiting for the owner's approval.
ReaderHandle<QList<PurchaseCard>> projectPurchasesProvider(Container &c, const QString &projectId);
ReaderHandle<QList<PurchaseCard>> purchasesToApproveProvider(Container &c);
ReaderHandle<QuotationDetail> quotationProvider(Container &c, const QString &quotationId);
ReaderHandle<QList<QuotationCard>> quotationsProvider(Container &c, QuotationList list);
// The tasks done for a quotation, listed under the company chosen now: a holder
// asks again when the chosen company changes.
ReaderHandle<QList<TaskCard>> quotationTasksProvider(Container &c, const QString &quotationId);
ReaderHandle<QList<Expense>> expensesProvider(Container &c, const ExpenseList &list);
ReaderHandle<ExpenseSummary> expenseSummaryProvider(Container &c);
ReaderHandle<FinanceSummary> financeSummaryProvider(Container &c);
ReaderHandle<QList<FinanceRow>> financeListProvider(Container &c);

// Company, people, inbox, chat, search and numbers.
ReaderHandle<QList<Membership>> membersProvider(Container &c);
ReaderHandle<QList<JoinRequest>> joinRequestsProvider(Container &c);
ReaderHandle<Badges> badgesProvider(Container &c);
ReaderHandle<PagedNotice> inboxProvider(Container &c);
ReaderHandle<NotificationSettings> notificationSettingsProvider(Container &c);
ReaderHandle<SearchResults> searchProvider(Container &c, const QString &text);
ReaderHandle<QList<ChatRoom>> chatRoomsProvider(Container &c);
ReaderHandle<PersonStats> myStatsProvider(Container &c, const QString &period);
ReaderHandle<PersonStats> personStatsProvider(Container &c, const QString &personId, const QString &period);
ReaderHandle<PeopleStats> peopleStatsProvider(Container &c, const QString &period);

// The owner's first name, from the members as last loaded; "the CEO" when
// there is no owner or before the members came. Never fails, never loads. The
// handle holds the members reader while it lives.
std::shared_ptr<Observable<QString>> ceoNameProvider(Container &c);
QString ceoNameOf(const QList<Membership> &members);

// A one-off fetch of the members for the people pickers: nothing cached, no
// key watched; failures go to the caller.
QCoro::Task<QList<Membership>> loadMembers(Container &c);
