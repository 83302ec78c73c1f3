// libFuzzer entry: arbitrary bytes through the JSON decoder into every record reader.
// A ReadError is the expected outcome of bad input; anything else is a finding, and so
// is a tape that reads differently from Qt's decoder.
#include "every_record.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (records_test::readEveryRecordFromBytes(bytes).mismatches > 0) __builtin_trap();
    return 0;
}
