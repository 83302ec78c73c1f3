#pragma once
// A yes-or-cancel question.
#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

struct ConfirmOptions {
    std::optional<QString> about;
    bool danger = false;
};

// True on the action button; false on "Cancel" or dismissal.
QCoro::Task<bool> confirm(QWidget *context, QString action, QString question, ConfirmOptions options = {});
