#pragma once
// A time of day, picked with the kit's pills: the hour on the 12-hour clock,
// the minutes in fives, and AM or PM.
#include <QCoroTask>
#include <QTime>
#include <QWidget>
#include <optional>

// Absent when cancelled. The picker starts at `initial`; its minutes stay as
// they are until another minute is picked.
QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial,
                                           QString title = QStringLiteral("At what time?"));
