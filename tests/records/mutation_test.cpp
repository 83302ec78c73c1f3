// Random damage to the fixtures, fed through the JSON decoder into every record
// reader: a read gives a record or a ReadError, never a crash or another exception.
#include "every_record.h"
#include "record_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <random>

using namespace records_test;

namespace {

const char *const fixtureFiles[] = {"people.json", "project.json", "plan.json",     "task.json",
                                    "chat.json",   "numbers.json", "purchase.json", "quotation.json"};

// Values of every kind, including the ones that trip number and time handling.
const char *const oddValues[] = {
    "null",
    "0",
    "-1",
    "2.9",
    "1e308",
    "-1e308",
    "1e999",
    "2147483648",
    "true",
    "false",
    "\"\"",
    "\"x\"",
    "\"2024-05-01\"",
    "\"2024-02-30\"",
    "\"2024-05-01T10:00:00+05:30\"",
    "\"2024-05-01T25:00\"",
    "[]",
    "[null]",
    "[1]",
    "[\"a\"]",
    "{}",
    "{\"id\":1}",
    "[{}]",
};

// Byte-level damage: flips, cuts, repeats and stray tokens.
QByteArray damageBytes(QByteArray b, std::mt19937 &rng) {
    const char *tokens[] = {"{", "}", "[", "]", ",", ":", "\"", "null", "1e400", "-", ".", "\\u0000", "\\ud800"};
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !b.isEmpty(); ++e) {
        const qsizetype at = qsizetype(rng() % quint32(b.size()));
        switch (rng() % 4) {
        case 0: b[at] = char(b[at] ^ char(1 << (rng() % 8))); break;
        case 1: b.remove(at, qsizetype(1 + rng() % 16)); break;
        case 2: b.insert(at, b.mid(at, qsizetype(1 + rng() % 32))); break;
        default: b.insert(at, tokens[rng() % std::size(tokens)]); break;
        }
    }
    return b;
}

// Value-level damage: one key, somewhere in the tree, replaced by an odd value or taken away.
QJsonValue damageValue(const QJsonValue &v, std::mt19937 &rng, int depth) {
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        if (o.isEmpty()) return o;
        const QStringList keys = o.keys();
        const QString key = keys[qsizetype(rng() % quint32(keys.size()))];
        const QJsonValue child = o.value(key);
        const bool descend = (child.isObject() || child.isArray()) && depth < 6 && rng() % 3 != 0;
        if (descend)
            o.insert(key, damageValue(child, rng, depth + 1));
        else if (rng() % 5 == 0)
            o.remove(key);
        else
            o.insert(key, jsonValue(oddValues[rng() % std::size(oddValues)]));
        return o;
    }
    if (v.isArray()) {
        QJsonArray a = v.toArray();
        if (a.isEmpty()) return QJsonArray{jsonValue(oddValues[rng() % std::size(oddValues)])};
        const qsizetype i = qsizetype(rng() % quint32(a.size()));
        a.replace(i, damageValue(a.at(i), rng, depth + 1));
        return a;
    }
    return jsonValue(oddValues[rng() % std::size(oddValues)]);
}

} // namespace

TEST(RecordMutations, FixturesReadWithTheirOwnReader) {
    // Every fixture member named like a record reads as that record.
    int matched = 0;
    for (const char *file : fixtureFiles) {
        const QJsonObject doc =
            QJsonDocument::fromJson(testing_support::readFixture(QStringLiteral("records/") + QLatin1StringView(file)))
                .object();
        ASSERT_FALSE(doc.isEmpty()) << file;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            bool found = false;
            for (const auto &reader : everyRecordReader()) {
                if (it.key() != QLatin1StringView(reader.name)) continue;
                found = true;
                ++matched;
                try {
                    reader.read(it.value().toObject());
                } catch (const ReadError &e) {
                    ADD_FAILURE() << file << " " << reader.name << ": " << e.what();
                }
            }
            EXPECT_TRUE(found) << file << ": no record named " << it.key().toStdString();
        }
    }
    EXPECT_GT(matched, 0);
}

TEST(RecordMutations, DamagedBytesGiveRecordsOrReadErrors) {
    // One fixture record at a time, as {"<record>": {...}} for its own reader or as
    // [{...}] for every reader.
    struct Sample {
        QString name;
        QJsonObject record;
    };
    std::vector<Sample> samples;
    for (const char *file : fixtureFiles) {
        const QJsonObject doc =
            QJsonDocument::fromJson(testing_support::readFixture(QStringLiteral("records/") + QLatin1StringView(file)))
                .object();
        for (auto it = doc.begin(); it != doc.end(); ++it) samples.push_back({it.key(), it.value().toObject()});
    }
    ASSERT_FALSE(samples.empty());

    std::mt19937 rng(20240501);
    ReadTally total;
    for (int i = 0; i < 3000; ++i) {
        const Sample &sample = samples[rng() % samples.size()];
        QJsonValue record = sample.record;
        if (i % 3 != 0) {
            const int rounds = 1 + int(rng() % 3);
            for (int k = 0; k < rounds; ++k) record = damageValue(record, rng, 0);
        }
        const bool forEveryReader = i % 4 == 0;
        QByteArray bytes = forEveryReader
                               ? QJsonDocument(QJsonArray{record}).toJson(QJsonDocument::Compact)
                               : QJsonDocument(QJsonObject{{sample.name, record}}).toJson(QJsonDocument::Compact);
        if (i % 3 == 0) bytes = damageBytes(bytes, rng);
        try {
            const ReadTally t = readEveryRecordFromBytes(bytes);
            total.records += t.records;
            total.errors += t.errors;
            total.fromTape += t.fromTape;
            EXPECT_EQ(t.mismatches, 0) << "iteration " << i << "\n" << bytes.left(400).toStdString();
        } catch (const std::exception &e) {
            FAIL() << "iteration " << i << ": " << e.what() << "\n" << bytes.left(400).toStdString();
        }
    }
    // The damage must reach the readers: some reads succeed, many fail.
    EXPECT_GT(total.records, 500);
    EXPECT_GT(total.errors, 500);
    // Most texts are plain enough to be read from the tape as well.
    EXPECT_GT(total.fromTape, 1000);
}
