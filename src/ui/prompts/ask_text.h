#pragma once
// One text in a prompt, with optional quick answers.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

struct AskTextOptions {
    std::optional<QString> about;
    std::optional<QString> hint;
    QString initial;
    bool mustFill = true;
    QStringList quick;
};

// One text; trimmed at both ends. Absent on "Cancel" or dismissal.
QCoro::Task<std::optional<QString>> askText(QWidget *context, QString action, QString label, QString title,
                                            AskTextOptions options = {});
