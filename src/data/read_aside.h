#pragma once
// Reading an answer into records. A large one (a server that sends megabytes of
// text) is read on a worker thread, so the window keeps turning while its strings
// are made; the many small answers are read where they arrive, at once.
//
// What a read function may do there: parse the bytes and build plain values. The
// record readers keep their per-thread state thread_local (the key layouts, the text
// blocks, the local zone), and touch no QObject and no state of the process.
#include <QByteArray>
#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>

namespace answers {

// From this many bytes on, an answer is read on a worker: below it a read takes a
// few milliseconds, less than handing it over costs in latency.
constexpr qsizetype kReadAsideFrom = 256 * 1024;

// The thread large answers are read on: one, kept for the whole run, so the memory
// its allocator took for one answer's texts is there again for the next (a fresh
// thread's first read spends most of its time taking pages from the system).
QThreadPool &readerPool();

namespace detail {
// The value or what the read threw, carried back to the caller's thread.
template <typename R> struct ReadOutcome {
    std::optional<R> value;
    std::exception_ptr error;
};
} // namespace detail

// The answer read by `read`; its failure is thrown here, on the caller's thread.
// The caller checks after the await that what it delivers to is still there.
template <typename R> QCoro::Task<R> readAnswer(QByteArray answer, R (*read)(const QByteArray &)) {
    if (answer.size() < kReadAsideFrom) co_return read(answer);
    auto reading = QtConcurrent::run(&readerPool(), [answer = std::move(answer), read] {
        detail::ReadOutcome<R> out;
        try {
            out.value.emplace(read(answer));
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
    detail::ReadOutcome<R> out = co_await std::move(reading);
    if (out.error) std::rethrow_exception(out.error);
    co_return std::move(*out.value);
}

} // namespace answers
