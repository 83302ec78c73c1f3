#include "every_record.h"

#include "api/json_reader.h"
#include "api/models/chat.h"
#include "api/models/numbers.h"
#include "api/models/people.h"
#include "api/models/plan.h"
#include "api/models/project.h"
#include "api/models/purchase.h"
#include "api/models/quotation.h"
#include "api/models/task.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace records_test {

namespace {
template <typename T> void readAs(const QJsonObject &o) { (void)T::fromJson(o); }
} // namespace

#define ZR_READER(name, type) RecordReader{name, &readAs<type>}

const std::vector<RecordReader> &everyRecordReader() {
    static const std::vector<RecordReader> readers = {
        ZR_READER("user_brief", UserBrief),
        ZR_READER("project_ref", ProjectRef),
        ZR_READER("stored_file", StoredFile),
        ZR_READER("me", Me),
        ZR_READER("organisation", Organisation),
        ZR_READER("membership", Membership),
        ZR_READER("join_request", JoinRequest),
        ZR_READER("project", Project),
        ZR_READER("project_overview", ProjectOverview),
        ZR_READER("both_lists", BothLists),
        ZR_READER("list_figures", ListFigures),
        ZR_READER("task_counts", TaskCounts),
        ZR_READER("purchase_counts", PurchaseCounts),
        ZR_READER("quotation_ref", QuotationRef),
        ZR_READER("step_ref", StepRef),
        ZR_READER("meeting", Meeting),
        ZR_READER("material_line", MaterialLine),
        ZR_READER("plan_step", PlanStep),
        ZR_READER("step_attachment", StepAttachment),
        ZR_READER("step_template", StepTemplate),
        ZR_READER("plan_event", PlanEvent),
        ZR_READER("task_card", TaskCard),
        ZR_READER("task_detail", TaskDetail),
        ZR_READER("checklist_item", ChecklistItem),
        ZR_READER("task_attachment", TaskAttachment),
        ZR_READER("comment", Comment),
        ZR_READER("task_event", TaskEvent),
        ZR_READER("my_work", MyWork),
        ZR_READER("task_bucket", TaskBucket),
        ZR_READER("my_work_summary", MyWorkSummary),
        ZR_READER("chat_room", ChatRoom),
        ZR_READER("chat_message", ChatMessage),
        ZR_READER("reply_ref", ReplyRef),
        ZR_READER("message_page", MessagePage),
        ZR_READER("notice", Notice),
        ZR_READER("paged_notice", PagedNotice),
        ZR_READER("notification_settings", NotificationSettings),
        ZR_READER("badges", Badges),
        ZR_READER("search_results", SearchResults),
        ZR_READER("found_task", FoundTask),
        ZR_READER("found_project", FoundProject),
        ZR_READER("found_person", FoundPerson),
        ZR_READER("found_purchase", FoundPurchase),
        ZR_READER("found_quotation", FoundQuotation),
        ZR_READER("found_meeting", FoundMeeting),
        ZR_READER("org_overview", OrgOverview),
        ZR_READER("overview_tasks", OverviewTasks),
        ZR_READER("overview_quotations", OverviewQuotations),
        ZR_READER("overview_purchases", OverviewPurchases),
        ZR_READER("overview_project", OverviewProject),
        ZR_READER("overview_person", OverviewPerson),
        ZR_READER("finance_detail", FinanceDetail),
        ZR_READER("finance_project", FinanceProject),
        ZR_READER("payment", Payment),
        ZR_READER("finance_summary", FinanceSummary),
        ZR_READER("finance_status_counts", FinanceStatusCounts),
        ZR_READER("finance_row", FinanceRow),
        ZR_READER("person_stats", PersonStats),
        ZR_READER("stats_project", StatsProject),
        ZR_READER("people_stats", PeopleStats),
        ZR_READER("stats_row", StatsRow),
        ZR_READER("purchase_card", PurchaseCard),
        ZR_READER("purchase_detail", PurchaseDetail),
        ZR_READER("purchase_line", PurchaseLine),
        ZR_READER("purchase_attachment", PurchaseAttachment),
        ZR_READER("purchase_event", PurchaseEvent),
        ZR_READER("quotation_card", QuotationCard),
        ZR_READER("quotation_detail", QuotationDetail),
        ZR_READER("quotation_file", QuotationFile),
        ZR_READER("expense", Expense),
        ZR_READER("expense_receipt", ExpenseReceipt),
        ZR_READER("expense_summary", ExpenseSummary),
        ZR_READER("person_total", PersonTotal),
    };
    return readers;
}

#undef ZR_READER

namespace {
void readWith(const RecordReader &reader, const QJsonObject &o, ReadTally &tally) {
    try {
        reader.read(o);
        ++tally.records;
    } catch (const ReadError &) {
        ++tally.errors;
    }
}

void readWithAll(const QJsonObject &o, ReadTally &tally) {
    for (const auto &reader : everyRecordReader())
        readWith(reader, o, tally);
}

const RecordReader *readerNamed(const QString &name) {
    for (const auto &reader : everyRecordReader())
        if (name == QLatin1StringView(reader.name))
            return &reader;
    return nullptr;
}
} // namespace

ReadTally readEveryRecordFromBytes(const QByteArray &bytes) {
    ReadTally tally;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject()) {
        // A member named like a record goes to that record's reader; any other object,
        // and a document without such members, goes to every reader.
        const QJsonObject top = doc.object();
        bool named = false;
        for (auto it = top.begin(); it != top.end(); ++it) {
            const RecordReader *reader = readerNamed(it.key());
            named = named || reader;
            if (reader && it.value().isObject())
                readWith(*reader, it.value().toObject(), tally);
            else if (it.value().isObject())
                readWithAll(it.value().toObject(), tally);
        }
        if (!named)
            readWithAll(top, tally);
    } else if (doc.isArray()) {
        for (const auto &e : doc.array())
            if (e.isObject())
                readWithAll(e.toObject(), tally);
    }
    return tally;
}

} // namespace records_test
