#pragma once
// Every record reader of the client in one table, shared by the mutation test and the
// fuzzing entry: whatever bytes come in, a read either gives a record or a ReadError.
#include <QByteArray>
#include <QJsonObject>
#include <vector>

namespace records_test {

struct RecordReader {
    const char *name; // the record's name in snake_case, as in the fixture files
    void (*read)(const QJsonObject &);
};

const std::vector<RecordReader> &everyRecordReader();

struct ReadTally {
    int records = 0; // reads that gave a record
    int errors = 0;  // reads that failed with a ReadError
};

// Decodes the bytes and reads what is inside: a member named like a record (as in the
// fixture files) with that record's reader; any other object member, each object of a
// top-level array, and a document without named members, with every reader. Only
// ReadError is caught: anything else escapes.
ReadTally readEveryRecordFromBytes(const QByteArray &bytes);

} // namespace records_test
