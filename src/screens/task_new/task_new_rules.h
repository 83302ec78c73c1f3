#pragma once
// The rules of the new-task form that need no widgets: the due-day chips, the
// save button's label and the request body. Checked as tables by the tests.
#include <QDate>
#include <QJsonObject>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

namespace new_task {

// Today when it is a Friday, else the coming Friday.
QDate thisWeek(const QDate &today);
// The next calendar day (never today plus 24 hours, which a clock change can keep on today).
QDate tomorrow(const QDate &today);

// "Add to my tasks", or "Give task to <first> [+ <n>]".
QString saveLabel(const QStringList &picked, const QString &me, const std::function<QString(const QString &)> &nameOf);

struct Draft {
    QString title, details;
    QStringList people; // in picking order; the first is responsible
    std::optional<QDate> due;
    std::optional<QTime> time;
    bool urgent = false;
    QStringList checklist;
    bool general = false;
    std::optional<QString> step, quotation;
};
// The body of the POST, keys in the order the server documents them.
QJsonObject body(const Draft &d, const QString &me);

} // namespace new_task
