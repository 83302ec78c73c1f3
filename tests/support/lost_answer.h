#pragma once
// A press whose answer is lost on its way back, then the press that "try again"
// invites, at the same place of the window: what a user does when the snack bar
// says the server could not be reached.
#include "demo_standin.h"

#include <QByteArray>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace testing_support {

struct LostPress {
    QString told; // the snack bar after the first press
    bool meanwhile = false; // the condition awaited between the presses came
    QPointer<QWidget> again; // what the second press landed on
};

// Presses `button` with the stand-in doing the next `method` `path` request but
// losing its answer; waits for the press to end and for `meanwhile` (the live
// change having come), then presses the same place of the window again and waits
// for whatever that started.
LostPress pressLosingTheAnswerThenAgain(DemoStandin &server, QWidget *button, const QByteArray &method,
                                        const QString &path, const std::function<bool()> &meanwhile);

// Each record's status in one of the stand-in's tables (tasks, purchases,
// quotations, expenses), by id; and the ids whose status differs between two.
QMap<QString, QString> statusesIn(DemoStandin &server, const QString &table);
QStringList changedBetween(const QMap<QString, QString> &before, const QMap<QString, QString> &after);

// A click at a point of the window on whatever widget stands there.
QPointer<QWidget> clickAt(QWidget *window, QPoint at);

} // namespace testing_support
