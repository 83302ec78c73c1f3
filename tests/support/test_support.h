#pragma once
// Small helpers shared by every test binary.
#include <QCoroTask>
#include <QDir>
#include <QString>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace testing_support {

// Sets the process's local time zone (TZ) for as long as it lives.
class LocalZone {
public:
    explicit LocalZone(const char *tz) {
        const char *old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~LocalZone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    bool had_ = false;
    std::string old_;
};

bool waitUntil(const std::function<bool()> &cond, std::chrono::milliseconds limit);

namespace detail {
template <typename T> struct Outcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};
template <typename T> QCoro::Task<void> runInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}
} // namespace detail

// Runs a coroutine to completion on the current event loop and rethrows what
// it threw (QCoro::waitFor would keep spinning on an exception).
template <typename T> T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
    auto out = std::make_shared<detail::Outcome<Slot>>();
    if constexpr (std::is_void_v<T>) {
        auto wrap = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
            co_await std::move(t);
            co_return true;
        };
        auto runner = detail::runInto<Slot>(wrap(std::move(task)), out);
        if (!waitUntil([&] { return out->done; }, limit)) throw std::runtime_error("await: timed out");
        if (out->error) std::rethrow_exception(out->error);
    } else {
        auto runner = detail::runInto<Slot>(std::move(task), out);
        if (!waitUntil([&] { return out->done; }, limit)) throw std::runtime_error("await: timed out");
        if (out->error) std::rethrow_exception(out->error);
        return std::move(*out->value);
    }
}

// Spins the event loop until cond() holds or the time runs out; returns cond().
inline bool waitUntil(const std::function<bool()> &cond) { return waitUntil(cond, std::chrono::seconds(10)); }

// Counts the answers that come in from now on for a path under /api/v1 to a
// REST client (the owner of a QNetworkAccessManager), so a test waits for a
// late answer itself instead of a guessed time.
std::function<int()> answersArriving(QObject *client, const QString &path);
// The same for a REST client that makes its wire (and network manager) at its
// first call: made now, so that a call to come is counted too.
template <class Client> std::function<int()> answersArriving(Client *client, const QString &path) {
    client->wire();
    return answersArriving(static_cast<QObject *>(client), path);
}

// A fresh empty folder for one test; removed by the caller's QTemporaryDir lifetime.
QString fixturePath(const QString &name);
QByteArray readFixture(const QString &name);

// Where tests write PNGs and other artefacts to be looked at.
QString outputPath(const QString &name);

} // namespace testing_support
