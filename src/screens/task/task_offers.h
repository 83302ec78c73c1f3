#pragma once
// What the task screen offers the signed-in user: the one next step of the
// footer, the rarer changes of the "This task" menu and the reason sheets.
// Rights are the server's: nothing is offered that allowed_actions lacks.
#include "api/models/task.h"
#include "ui/kit/button.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// How a footer button acts.
enum class FooterDo {
    act,      // taskAct with no body
    sendBack, // the send-back sheet
    reason,   // a reason sheet for `action`
};

struct FooterButton {
    QString label;
    Btn look = Btn::primary;
    QString icon;
    FooterDo does = FooterDo::act;
    QString action;
    std::optional<QString> done; // the snack bar after success
    bool enabled = true;
};

struct TaskFooter {
    int row = 8; // the row of the footer table that decided; 8: no footer bar
    QList<FooterButton> buttons;
    std::optional<QString> note;
    QString waiting; // row 2: the centred text beside a waiting lamp
};

TaskFooter taskFooter(const TaskDetail &task, const QString &me);

struct MenuChoice {
    QString value;
    QString label;
    QString icon;
    QString tone;
};
QList<MenuChoice> taskMenu(const TaskDetail &task);

struct ReasonSheet {
    QString action;
    QString title;
    QString label;
    QString button;
    QStringList quick;
    std::optional<QString> done;
};
// The sheet for "hold", "decline", "cancel" or "reopen".
ReasonSheet reasonSheet(const QString &action, const TaskDetail &task);
