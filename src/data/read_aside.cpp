#include "data/read_aside.h"

namespace answers {

namespace {
class ReaderPool : public QThreadPool {
public:
    ReaderPool() {
        setObjectName(QStringLiteral("answer reader"));
        setMaxThreadCount(1);
        setExpiryTimeout(-1); // the thread stays, and its memory with it
    }
};
} // namespace

QThreadPool &readerPool() {
    static ReaderPool pool;
    return pool;
}

} // namespace answers
