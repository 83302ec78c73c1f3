// What reading records costs beside decoding: a page of 100 task details (each with a
// checklist of 5, 2 attachments and 2 co-workers) read from bytes as the readers do,
// beside a fast parser's parse of the same bytes alone (simdjson, building its document
// with a parser kept across pages, as a server of many answers would) and Qt's decoding
// of them; and the same page read through Qt's objects, as answers that come through
// Api::get are. Only the ratios matter; paired, alternating:
//   taskset -c 6 build/bench/records/bench_records --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true
#include "api/models/task.h"
#include "data/answers.h"
#include "../support/ratio_reporter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <simdjson.h>

namespace {

// The same number always gives the same person. Callers keep the numbers small (i % 5, i % 7), so
// the same few people recur across the page, as they would in one team's tasks.
QJsonObject person(int i) {
    return {{"id", QStringLiteral("u%1").arg(i)},
            {"email", QStringLiteral("person%1@example.com").arg(i)},
            {"full_name", QStringLiteral("Person Number %1").arg(i)},
            {"avatar_url", QJsonValue::Null}};
}

// The size grows with the number to vary the digits: file(9) has 120009 bytes and is uploaded by
// person 2, as 9 % 7 is 2. Its created_at carries microseconds, unlike the whole-second times
// elsewhere, so both forms get read.
QJsonObject file(int i) {
    return {{"id", QStringLiteral("f%1").arg(i)},
            {"name", QStringLiteral("photo-%1.jpg").arg(i)},
            {"size", 120000 + i},
            {"content_type", "image/jpeg"},
            {"is_image", true},
            {"url", QStringLiteral("/api/v1/files/f%1/download/").arg(i)},
            {"uploaded_by", person(i % 7)},
            {"created_at", "2024-05-02T07:00:00.123456Z"}};
}

// Depends on i alone, so every run measures the same text. For i = 3 the assignee is person 3, the
// checklist ids run from c3-0 to c3-4 and the attachments hold files f6 and f7.
QJsonObject task(int i) {
    // The first two lines are done and carry a person and a time; the other three have null in
    // both places, as a default QJsonValue is null. The loop bound and the k < 2 test must agree
    // with checklist_total and checklist_done below, which are written by hand.
    QJsonArray checklist;
    for (int k = 0; k < 5; ++k)
        checklist.append(QJsonObject{{"id", QStringLiteral("c%1-%2").arg(i).arg(k)},
                                     {"text", QStringLiteral("Checklist line %1").arg(k)},
                                     {"is_done", k < 2},
                                     {"done_by", k < 2 ? QJsonValue(person(k)) : QJsonValue()},
                                     {"done_at", k < 2 ? QJsonValue("2024-05-01T10:00:00Z") : QJsonValue()},
                                     {"position", k}});
    // Numbering by i * 2 + k gives each task its own pair of files: 0 and 1 for task 0, 2 and 3
    // for task 1, up to 198 and 199 for task 99. Changing the loop bound means changing that
    // factor and attachment_count too.
    QJsonArray attachments;
    for (int k = 0; k < 2; ++k)
        attachments.append(QJsonObject{{"id", QStringLiteral("a%1-%2").arg(i).arg(k)},
                                       {"file", file(i * 2 + k)},
                                       {"is_proof", k == 0},
                                       {"created_at", "2024-05-02T07:00:00Z"}});
    // QJsonObject keeps its keys sorted, so the bytes hold the fields in key order and not in the
    // order written here. updated_at has a +05:30 offset where the other times end in Z, which
    // makes the reader handle both.
    return {{"id", QStringLiteral("t%1").arg(i)},
            {"org", "o1"},
            {"project", QJsonObject{{"id", "p1"}, {"name", "Pump house"}, {"color", "#1f77b4"}}},
            {"step", QJsonObject{{"id", "s2"},
                                 {"position", 2},
                                 {"name", "Wiring"},
                                 {"track", "hardware"},
                                 {"kind", "work"},
                                 {"state", "in_progress"}}},
            {"quotation", QJsonValue::Null},
            {"number", i},
            {"title", QStringLiteral("Pull cable to panel %1").arg(i)},
            {"status", "in_progress"},
            {"priority", "high"},
            {"assignee", person(i % 5)},
            {"created_by", person(0)},
            {"needs_approval", true},
            {"requires_proof", false},
            {"hold_reason", ""},
            {"start_date", "2024-05-01"},
            {"due_date", "2024-05-03"},
            {"due_time", "17:30"},
            {"due_at", "2024-05-03T12:00:00Z"},
            {"is_overdue", false},
            {"is_declined", false},
            {"revision_count", 0},
            {"checklist_total", 5},
            {"checklist_done", 2},
            {"comment_count", 3},
            {"attachment_count", 2},
            {"allowed_actions", QJsonArray{"submit", "hold", "edit"}},
            {"created_at", "2024-05-01T08:00:00Z"},
            {"updated_at", "2024-05-02T08:00:00+05:30"},
            {"description", "Along the east wall, through the tray, to the main panel."},
            {"co_workers", QJsonArray{person(8), person(9)}},
            {"approvers", QJsonArray{person(0)}},
            {"approved_by", QJsonValue::Null},
            {"started_at", "2024-05-01T09:00:00Z"},
            {"submitted_at", QJsonValue::Null},
            {"completed_at", QJsonValue::Null},
            {"cancelled_at", QJsonValue::Null},
            {"held_at", QJsonValue::Null},
            {"declined_at", QJsonValue::Null},
            {"decline_reason", ""},
            {"return_reason", ""},
            {"checklist", checklist},
            {"attachments", attachments}};
}

// Built once, on the first call, and shared by reference afterwards, so every benchmark reads
// identical bytes. Each one calls it before its timed loop, which keeps the building out of the
// figures.
const QByteArray &pageBytes() {
    static const QByteArray bytes = [] {
        QJsonArray results;
        for (int i = 0; i < 100; ++i) results.append(task(i));
        // The count is written by hand and must follow the loop bound above. Compact form leaves
        // out the whitespace that the parsers would otherwise be timed skipping.
        return QJsonDocument(QJsonObject{{"count", 100}, {"results", results}}).toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

// The base for the two ratios against Qt's decoding. The document dies at the end of each round,
// so freeing it is part of the time.
void DecodeOnly(benchmark::State &state) {
    const QByteArray &bytes = pageBytes();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    // Takes the total over all rounds, from which the library works out bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// The fastest parse at hand: the bytes into a document, nothing made of it.
void SimdjsonParse(benchmark::State &state) {
    const QByteArray &bytes = pageBytes();
    // simdjson reads in blocks that may run past the last byte, so it needs spare room after the
    // text. The copy that provides it is made once, outside the timed loop.
    const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        // The element points into the parser's own buffers and holds only until the next parse, so
        // it must not be kept beyond the round.
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc) != simdjson::SUCCESS) state.SkipWithError("simdjson refused the page");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// simdjson's On-Demand API as the engine a strict reader would stand on: the page
// walked once, every string made into a QString (what records keep) and every
// number and flag read. Its own checks are fewer than the records' reading needs
// (a key twice, noncharacters and \u0000 pass it), so this is its least cost.
bool walkOnDemand(simdjson::ondemand::value v, qsizetype *held) {
    // Asking for the type does not consume the value, so the getter chosen below can still read
    // it. On-Demand moves forward through the text only, which is why each value is walked to its
    // end before the next is asked for. The recursion goes as deep as the nesting: an attachment's
    // uploader sits inside seven containers, counting the page itself.
    simdjson::ondemand::json_type type;
    if (v.type().get(type) != simdjson::SUCCESS) return false;
    switch (type) {
    case simdjson::ondemand::json_type::object: {
        simdjson::ondemand::object o;
        if (v.get_object().get(o) != simdjson::SUCCESS) return false;
        for (auto field : o) {
            std::string_view key;
            // Nothing uses the key, but reading it puts its unescaping into the measured cost. It
            // is neither made into a QString nor counted in held.
            if (field.unescaped_key().get(key) != simdjson::SUCCESS) return false;
            simdjson::ondemand::value inner;
            // A failure at any depth returns false straight up through every caller, and the
            // benchmark reports the whole page as refused.
            if (field.value().get(inner) != simdjson::SUCCESS || !walkOnDemand(inner, held)) return false;
        }
        return true;
    }
    case simdjson::ondemand::json_type::array: {
        simdjson::ondemand::array a;
        if (v.get_array().get(a) != simdjson::SUCCESS) return false;
        for (auto e : a) {
            simdjson::ondemand::value inner;
            if (e.get(inner) != simdjson::SUCCESS || !walkOnDemand(inner, held)) return false;
        }
        return true;
    }
    case simdjson::ondemand::json_type::string: {
        // The view points into the parser's buffer, so the QString made from it is a real copy,
        // converted from UTF-8 to UTF-16. Adding up the lengths gives the caller a result that
        // depends on every string; "photo-0.jpg" adds 11.
        std::string_view text;
        if (v.get_string().get(text) != simdjson::SUCCESS) return false;
        const QString made = QString::fromUtf8(text.data(), qsizetype(text.size()));
        *held += made.size();
        return true;
    }
    case simdjson::ondemand::json_type::number: {
        // Whole numbers are read as doubles too, and the value is dropped: only whether it could
        // be read matters.
        double d;
        return v.get_double().get(d) == simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::boolean: {
        bool b;
        return v.get_bool().get(b) == simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::null: return v.is_null();
    }
    // Every case above returns, so only a type outside them gets here, and it counts as a refusal.
    return false;
}

void SimdjsonOnDemandStrings(benchmark::State &state) {
    const QByteArray &bytes = pageBytes();
    const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        // A document can be walked only once, so each round needs a fresh one, and it must live as
        // long as the values taken from it. The parser stays outside the loop to reuse its
        // buffers.
        simdjson::ondemand::document doc;
        simdjson::ondemand::value top;
        qsizetype held = 0;
        // The order matters: each step needs the one before it to have succeeded, and || stops at
        // the first failure. Taking the root as a value works because the page is an object;
        // On-Demand refuses that for a bare scalar.
        if (parser.iterate(padded).get(doc) != simdjson::SUCCESS || doc.get_value().get(top) != simdjson::SUCCESS ||
            !walkOnDemand(top, &held))
            state.SkipWithError("simdjson refused the page");
        benchmark::DoNotOptimize(held);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// The tape alone: the page read into values, no record made.
void TapeOnly(benchmark::State &state) {
    const QByteArray &bytes = pageBytes();
    for (auto _ : state) {
        auto tape = JsonTape::read(bytes, answers::kPageSize);
        // Without this test a page refused early would show up as a very fast read.
        if (!tape) state.SkipWithError("the tape refused the page");
        benchmark::DoNotOptimize(tape);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void DecodeAndReadRecords(benchmark::State &state) {
    const QByteArray &bytes = pageBytes();
    for (auto _ : state) {
        // value() and toArray() give an empty array when "results" is absent or of another type,
        // so the key must match the one pageBytes() writes or the loop would read no records at
        // all.
        const QJsonArray results =
            QJsonDocument::fromJson(bytes).object().value(QLatin1StringView("results")).toArray();
        QList<TaskDetail> tasks;
        // Room for all 100 records is taken at once, so the list's regrowth does not blur the cost
        // of reading them.
        tasks.reserve(results.size());
        for (const auto &v : results) tasks.append(TaskDetail::fromJson(v.toObject()));
        benchmark::DoNotOptimize(tasks);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// The readers' way: straight from the bytes.
void ReadRecordsFromBytes(benchmark::State &state) {
    const QByteArray &bytes = pageBytes();
    for (auto _ : state) {
        // Takes the whole page, envelope included, and not just the array. The list is destroyed
        // in every round, as in DecodeAndReadRecords, so both include freeing 100 records.
        QList<TaskDetail> tasks = answers::paged<TaskDetail>(bytes);
        benchmark::DoNotOptimize(tasks);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// The records' share alone, from an already decoded page.
void ReadRecordsOnly(benchmark::State &state) {
    // Decoding happens once, before the loop. The array shares the decoded data and keeps it alive
    // after the temporary document is gone. No byte rate is set, as the timed part reads no bytes.
    const QJsonArray results =
        QJsonDocument::fromJson(pageBytes()).object().value(QLatin1StringView("results")).toArray();
    for (auto _ : state) {
        QList<TaskDetail> tasks;
        tasks.reserve(results.size());
        for (const auto &v : results) tasks.append(TaskDetail::fromJson(v.toObject()));
        benchmark::DoNotOptimize(tasks);
    }
}

} // namespace

// The registered names are the function names, and main() passes the same names to the reporter as
// strings: rename them in both places.
BENCHMARK(SimdjsonParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(SimdjsonOnDemandStrings)->Unit(benchmark::kMicrosecond);
BENCHMARK(TapeOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeAndReadRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadRecordsFromBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadRecordsOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    // Takes the benchmark flags out of argv, so the repetitions and interleaving asked for on the
    // command line are in force before anything runs.
    benchmark::Initialize(&argc, argv);
    // ReadRecordsFromBytes is set against two bases, the bare simdjson parse and Qt's decoding.
    // ReadRecordsOnly is in no pair, so it only gives a time of its own.
    RatioReporter reporter({{"ReadRecordsFromBytes", "SimdjsonParse", 4, true},
                            {"SimdjsonOnDemandStrings", "SimdjsonParse", 0, true},
                            {"TapeOnly", "SimdjsonParse", 0, true},
                            {"ReadRecordsFromBytes", "DecodeOnly", 1.5, true},
                            {"DecodeAndReadRecords", "DecodeOnly", 0, true}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
