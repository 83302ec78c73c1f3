#pragma once
// The REST client against the in-process stand-in server on a free port.
#include "core/api.h"
#include "core/token_store.h"
#include "signed_in_test.h"
#include "standin.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <exception>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// What one call gave: its value, its ApiError, or another error.
template <typename T> struct CallResult {
    bool done = false;
    std::optional<T> value;
    std::optional<ApiError> error;
    std::exception_ptr other;
};

// Starts the call now; finish() spins the event loop until it has ended.
template <typename T> class Call {
public:
    explicit Call(QCoro::Task<T> task) : result_(std::make_shared<CallResult<T>>()) {
        runner_.emplace(run(std::move(task), result_));
    }
    const CallResult<T> &finish(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        testing_support::waitUntil([this] { return result_->done; }, limit);
        return *result_;
    }
    bool done() const { return result_->done; }

private:
    static QCoro::Task<void> run(QCoro::Task<T> task, std::shared_ptr<CallResult<T>> out) {
        try {
            out->value = co_await std::move(task);
        } catch (const ApiError &e) {
            out->error = e;
        } catch (...) {
            out->other = std::current_exception();
        }
        out->done = true;
    }
    std::shared_ptr<CallResult<T>> result_;
    std::optional<QCoro::Task<void>> runner_;
};

template <typename T> CallResult<T> finish(QCoro::Task<T> task) {
    Call<T> call(std::move(task));
    return call.finish();
}

// Ana has an account; the REST client holds no tokens until signIn().
class ApiFixture : public testing_support::StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        if (HasFatalFailure()) return;
        store = std::make_shared<MemoryTokenStore>();
        api = std::make_unique<Api>(server->baseUrl().toString(), store);
    }

    void TearDown() override {
        api.reset();
        StandinTest::TearDown();
    }

    // Real tokens of the stand-in, held by the client and the store.
    ::TokenPair signIn() { return StandinTest::signIn(*api, userId); }

    int count(const QByteArray &method, const QString &prefix) const { return server->faults().count(method, prefix); }

    std::shared_ptr<MemoryTokenStore> store;
    std::unique_ptr<Api> api;
};
