#pragma once
// Small helpers shared by every test binary.
#include <QCoroTask>
#include <QDir>
#include <QString>
#include <QTest>
#include <chrono>
#include <functional>

namespace testing_support {

// Runs a coroutine to completion on the current event loop.
template <typename T> T await(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }
inline void await(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

// Spins the event loop until cond() holds or the time runs out; returns cond().
bool waitUntil(const std::function<bool()> &cond, std::chrono::milliseconds limit = std::chrono::seconds(10));

// A fresh empty folder for one test; removed by the caller's QTemporaryDir lifetime.
QString fixturePath(const QString &name);
QByteArray readFixture(const QString &name);

// Where tests write PNGs and other artefacts to be looked at.
QString outputPath(const QString &name);

} // namespace testing_support
