#pragma once
// The pieces the prompts are built from: the padded body, the heading, the
// action-and-cancel pair and a slot whose one widget is replaced.
#include "ui/kit/button.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

QWidget *bodyBox(QList<QWidget *> parts);
QWidget *headingGroup(const QString &title, const std::optional<QString> &about);

struct ButtonPair {
    QWidget *box;
    ZdButton *action;
    ZdButton *cancel;
};
ButtonPair buttonPair(const QString &action, std::function<void()> onAction, std::function<void()> onCancel,
                      Btn look = Btn::primary);

QWidget *newSlot();
// Replaces the one widget of a slot.
void fillSlot(QWidget *slot, QWidget *content);
