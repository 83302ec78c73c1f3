/*
 * Feeds JSON bytes to the record readers by two routes and counts where they disagree. The typed
 * fromJson functions are wrapped as plain function pointers, so one table can hold readers of
 * unrelated types. Bytes are decoded by Qt and, when JsonTape accepts them, onto a tape as well;
 * the two decoded values must agree before a tape node is handed to a reader. The walk then
 * follows Qt's tree, pairs each object with its node and passes both to one named reader or to the
 * whole table. The tally, handed down by reference, collects the results.
 */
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
#include <cmath>
#include <optional>

namespace records_test {

namespace {
// The record is thrown away: what matters is whether fromJson returns or throws.
template <typename T> void readAs(const QJsonObject &o) { (void)T::fromJson(o); }

// What one read came to, in a form that two reads can be compared by. A success leaves the other
// fields at their defaults, so two successes agree on them without a special case.
struct Outcome {
    bool failed = false;
    ReadError::Kind kind = ReadError::Kind::Type;
    QString path, detail;
};

// The record leaves through the parameter because the return value carries the error. When
// fromJson throws, the assignment never happens, so an optional passed in empty stays empty.
template <typename T> Outcome readInto(std::optional<T> &out, const JsonSource &source) {
    try {
        out = T::fromJson(source);
        return {};
    } catch (const ReadError &e) {
        return {true, e.kind(), e.path(), e.detail()};
    }
}

// Both optionals start empty and two empty optionals are equal, so a pair of failures is judged by
// kind, path and detail alone. When both reads succeed, the record's own operator== decides, so a
// type needs one to enter the table.
template <typename T> bool sameFromTape(const QJsonObject &o, const JsonTape &tape, quint32 node) {
    std::optional<T> qt, fromTape;
    const Outcome a = readInto(qt, o);
    const Outcome b = readInto(fromTape, JsonSource(tape, node));
    return a.failed == b.failed && a.kind == b.kind && a.path == b.path && a.detail == b.detail && qt == fromTape;
}
} // namespace

// Both pointers come from one type argument, so a row cannot pair one record's reader with
// another's comparison. The name is typed by hand and has to match the fixture's spelling exactly,
// as readerNamed compares whole strings.
#define ZR_READER(name, type)                                                                                          \
    RecordReader { name, &readAs<type>, &sameFromTape<type> }

const std::vector<RecordReader> &everyRecordReader() {
    // Built on the first call and kept until the program ends, so the pointers readerNamed returns
    // into it stay valid.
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

// Rebuilds the value below a node by recursion. It relies on the tape's order: a container's first
// child comes right after the container's own node.
QJsonValue tapeValue(const JsonTape &tape, quint32 node) {
    switch (tape.kind(node)) {
    case JsonTape::Kind::Null: return QJsonValue(QJsonValue::Null);
    case JsonTape::Kind::False: return false;
    case JsonTape::Kind::True: return true;
    case JsonTape::Kind::Number: return tape.number(node);
    case JsonTape::Kind::String: return tape.text(node);
    case JsonTape::Kind::Array: {
        QJsonArray a;
        quint32 e = node + 1;
        // Stepping uses next and not + 1, because an element that is itself a filled container
        // takes up several nodes.
        for (quint32 i = 0; i < tape.count(node); ++i, e = tape.next(e)) a.append(tapeValue(tape, e));
        return a;
    }
    case JsonTape::Kind::Object: {
        QJsonObject o;
        quint32 k = node + 1;
        // A key and its value stand side by side, so next is asked about the value and gives the
        // following key. With the object at node 0, the first key is at 1 and its value at 2. Here
        // count is the number of pairs, not of nodes.
        for (quint32 i = 0; i < tape.count(node); ++i, k = tape.next(k + 1))
            o.insert(tape.text(k), tapeValue(tape, k + 1));
        return o;
    }
    }
    return QJsonValue();
}

bool sameJson(const QJsonValue &a, const QJsonValue &b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case QJsonValue::Double:
        // Plain == takes 0.0 and -0.0 as equal, so the sign bit is compared too and a decoder that
        // drops the minus shows up.
        return a.toDouble() == b.toDouble() && std::signbit(a.toDouble()) == std::signbit(b.toDouble());
    case QJsonValue::Array: {
        const QJsonArray x = a.toArray(), y = b.toArray();
        // The loop runs over x alone, so without this check [1] would equal [1,2].
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameJson(x.at(i), y.at(i))) return false;
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject x = a.toObject(), y = b.toObject();
        // Qt returns keys sorted, so the order of members in the text plays no part. Once the
        // lists are equal, each lookup in y below finds its member.
        if (x.keys() != y.keys()) return false;
        for (auto it = x.begin(); it != x.end(); ++it)
            if (!sameJson(it.value(), y.value(it.key()))) return false;
        return true;
    }
    default: return a == b;
    }
}

namespace {
// Where the same object stands on the tape, when there is one.
struct OnTape {
    // Borrowed, and null when there is no tape to compare with; node means nothing then.
    const JsonTape *tape = nullptr;
    quint32 node = 0;
};

// An object without a tape gives members without one, so callers need no check. A result of 0
// counts as not found, which is unambiguous because node 0 is the root and cannot be a member's
// value.
OnTape member(OnTape object, const QString &key) {
    if (!object.tape) return {};
    const quint32 value = object.tape->member(object.node, key.toUtf8());
    return value ? OnTape{object.tape, value} : OnTape{};
}

// The comparison repeats the read from Qt's object, so it runs whether the first read worked or
// not. An object that fails alike on both routes adds one to errors, one to fromTape and nothing
// to mismatches.
void readWith(const RecordReader &reader, const QJsonObject &o, OnTape at, ReadTally &tally) {
    try {
        reader.read(o);
        ++tally.records;
    } catch (const ReadError &) {
        ++tally.errors;
    }
    if (at.tape) {
        ++tally.fromTape;
        if (!reader.sameFromTape(o, *at.tape, at.node)) ++tally.mismatches;
    }
}

void readWithAll(const QJsonObject &o, OnTape at, ReadTally &tally) {
    for (const auto &reader : everyRecordReader()) readWith(reader, o, at, tally);
}

// Gives null for a name outside the table, which the caller takes as "try every reader".
const RecordReader *readerNamed(const QString &name) {
    for (const auto &reader : everyRecordReader())
        if (name == QLatin1StringView(reader.name)) return &reader;
    return nullptr;
}
} // namespace

ReadTally readEveryRecordFromBytes(const QByteArray &bytes) {
    ReadTally tally;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Has to outlive top and each OnTape derived from it, as they point into it. Text the tape
    // refuses is no mismatch; it is just read by Qt's route alone.
    const std::optional<JsonTape> tape = JsonTape::read(bytes);
    OnTape top;
    if (tape) {
        // What the tape takes, Qt takes too, with the same values.
        const QJsonValue qt = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        // The parse error is tested separately because a failed parse leaves an empty document,
        // which would equal a tape holding {}. On disagreement top stays without a tape, so a bad
        // decode counts once and not again for each reader.
        if (error.error != QJsonParseError::NoError || !sameJson(tapeValue(*tape, 0), qt))
            ++tally.mismatches;
        else
            top = {&*tape, 0};
    }
    if (doc.isObject()) {
        // A member named like a record goes to that record's reader; any other object,
        // and a document without such members, goes to every reader.
        const QJsonObject object = doc.object();
        bool named = false;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const RecordReader *reader = readerNamed(it.key());
            // Set before the object check, so a record name with a damaged value still marks the
            // document as a wrapper: {"payment":null} leads to no reads at all.
            named = named || reader;
            if (!it.value().isObject()) continue;
            const OnTape at = member(top, it.key());
            if (reader)
                readWith(*reader, it.value().toObject(), at, tally);
            else
                readWithAll(it.value().toObject(), at, tally);
        }
        // With {"x":{}} each reader runs twice, first on the inner object and then on the whole
        // document.
        if (!named) readWithAll(object, top, tally);
    } else if (doc.isArray()) {
        const QJsonArray array = doc.array();
        // Node 0 is the array itself, so its first element is node 1.
        quint32 e = 1;
        for (qsizetype i = 0; i < array.size(); ++i) {
            const OnTape at = top.tape ? OnTape{top.tape, e} : OnTape{};
            if (array.at(i).isObject()) readWithAll(array.at(i).toObject(), at, tally);
            // Moves on for elements that are not objects too, to keep e level with i. In [1,{}]
            // the object would otherwise be compared with the node of the 1.
            if (top.tape) e = top.tape->next(e);
        }
    }
    return tally;
}

} // namespace records_test
