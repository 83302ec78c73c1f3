#pragma once
// testing_support::await never returns when the task throws (the nested loop
// is not quit), so failures are caught inside a coroutine of our own.
#include "core/updates.h"
#include "test_support.h"
#include <optional>

template <typename T> QCoro::Task<std::optional<QString>> failureOfTask(QCoro::Task<T> task) {
    try {
        co_await std::move(task);
    } catch (const UpdateError &e) {
        co_return e.message;
    }
    co_return std::nullopt;
}

// The UpdateError message the task ends with, or none when it succeeds.
template <typename T> std::optional<QString> failureOf(QCoro::Task<T> task) {
    return testing_support::await(failureOfTask(std::move(task)));
}
