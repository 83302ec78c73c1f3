#pragma once
// A date from a calendar dialog.
#include "core/clock.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>
#include <optional>

// The range of pickDay when none is given: 1 January two years back to
// 1 January five years ahead.
QDate pickDayFirst(const QDate &today = appToday());
QDate pickDayLast(const QDate &today = appToday());

// A date from a calendar dialog; absent when cancelled. The picker starts on
// the initial day held inside the range.
QCoro::Task<std::optional<QDate>> pickDay(QWidget *context, std::optional<QDate> initial = std::nullopt,
                                          std::optional<QDate> first = std::nullopt,
                                          std::optional<QDate> last = std::nullopt);
