// libFuzzer entry: arbitrary bytes through the JSON decoder into every record reader.
// A ReadError is the expected outcome of bad input; anything else is a finding.
#include "every_record.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    records_test::readEveryRecordFromBytes(bytes);
    return 0;
}
