#pragma once
// Every record reader of the client in one table, shared by the mutation test and the
// fuzzing entry: whatever bytes come in, a read either gives a record or a ReadError,
// and reading from the tape gives what reading Qt's objects gives.
#include "api/json_tape.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <vector>

namespace records_test {

struct RecordReader {
    const char *name; // the record's name in snake_case, as in the fixture files
    void (*read)(const QJsonObject &);
    // Reads Qt's object and the same object on a tape: true when both give the same
    // record, or both fail with the same error kind, path and detail.
    bool (*sameFromTape)(const QJsonObject &, const JsonTape &, quint32 node);
};

const std::vector<RecordReader> &everyRecordReader();

struct ReadTally {
    int records = 0; // reads that gave a record
    int errors = 0; // reads that failed with a ReadError
    int fromTape = 0; // reads also made from the tape
    int mismatches = 0; // texts or reads where the tape and Qt's objects disagree
};

// A tape's value as Qt's value, to compare the two decoders.
QJsonValue tapeValue(const JsonTape &tape, quint32 node);
// The same JSON: numbers are compared as the doubles records read (Qt keeps whole
// numbers apart from other numbers, which its own comparison of arrays tells apart).
bool sameJson(const QJsonValue &a, const QJsonValue &b);

// Decodes the bytes and reads what is inside: a member named like a record (as in the
// fixture files) with that record's reader; any other object member, each object of a
// top-level array, and a document without named members, with every reader. Only
// ReadError is caught: anything else escapes. When the text is plain enough for a
// tape, its values and every read are compared with Qt's.
ReadTally readEveryRecordFromBytes(const QByteArray &bytes);

} // namespace records_test
