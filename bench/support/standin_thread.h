#pragma once
// The stand-in on a thread of its own. With the server on the client's thread its
// work (parsing, SQL, writing the answer) lands in the client's main-thread time and
// hides what the client itself costs; here it runs beside it.
#include "standin.h"

#include <QMetaObject>
#include <QThread>
#include <QUrl>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

class StandinThread {
public:
    explicit StandinThread(StandinOptions options) : options_(std::move(options)) {
        thread_.setObjectName(QStringLiteral("stand-in"));
        thread_.start();
        context_ = std::make_unique<QObject>();
        context_->moveToThread(&thread_);
    }

    ~StandinThread() {
        QMetaObject::invokeMethod(
            context_.get(), [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
        QObject *context = context_.release();
        QMetaObject::invokeMethod(
            context, [context] { delete context; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    bool start(QString *error) {
        bool ok = false;
        QMetaObject::invokeMethod(
            context_.get(),
            [&] {
                server_ = std::make_unique<StandinServer>(options_);
                ok = server_->start(error);
            },
            Qt::BlockingQueuedConnection);
        if (ok) baseUrl_ = run([](StandinServer &s) { return s.baseUrl(); });
        return ok;
    }

    QUrl baseUrl() const { return baseUrl_; }

    // Runs f(server) on the server's thread and waits for its result; what it
    // throws comes out here.
    template <typename F> auto run(F f) -> std::invoke_result_t<F, StandinServer &> {
        using R = std::invoke_result_t<F, StandinServer &>;
        std::exception_ptr failure;
        if constexpr (std::is_void_v<R>) {
            QMetaObject::invokeMethod(
                context_.get(),
                [&] {
                    try {
                        f(*server_);
                    } catch (...) {
                        failure = std::current_exception();
                    }
                },
                Qt::BlockingQueuedConnection);
            if (failure) std::rethrow_exception(failure);
        } else {
            std::optional<R> out;
            QMetaObject::invokeMethod(
                context_.get(),
                [&] {
                    try {
                        out.emplace(f(*server_));
                    } catch (...) {
                        failure = std::current_exception();
                    }
                },
                Qt::BlockingQueuedConnection);
            if (failure) std::rethrow_exception(failure);
            return std::move(*out);
        }
    }

private:
    StandinOptions options_;
    QThread thread_;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<StandinServer> server_;
    QUrl baseUrl_;
};
